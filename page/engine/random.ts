// Seeded generator and shuffle shared by seating and grouping, so that any
// arrangement can be replayed from its seed.

/** mulberry32: each call answers a number in [0, 1); all arithmetic is unsigned 32-bit. */
export function createRng(seed: number): () => number {
  let state = seed >>> 0
  return () => {
    state = (state + 0x6d2b79f5) >>> 0
    let z = state
    z = Math.imul(z ^ (z >>> 15), z | 1)
    z ^= z + Math.imul(z ^ (z >>> 7), z | 61)
    return ((z ^ (z >>> 14)) >>> 0) / 4294967296
  }
}

/** Fisher-Yates on a copy; the input stays as it was. */
export function shuffle<T>(list: readonly T[], rng: () => number): T[] {
  const copy = list.slice()
  for (let i = copy.length - 1; i >= 1; i--) {
    const j = Math.floor(rng() * (i + 1))
    const held = copy[i]
    copy[i] = copy[j]
    copy[j] = held
  }
  return copy
}
