import { describe, expect, it } from 'vitest'
import { createRng, shuffle } from './random'

// The generator's steps written with BigInt, so that no shortcut of 32-bit
// JavaScript arithmetic is shared with the code under test.
function bigIntMulberry32(seed: number, count: number): number[] {
  const mask = (1n << 32n) - 1n
  let state = BigInt(seed >>> 0)
  const out: number[] = []
  for (let i = 0; i < count; i++) {
    state = (state + 0x6d2b79f5n) & mask
    let z = state
    z = ((z ^ (z >> 15n)) * (z | 1n)) & mask
    z = (z ^ ((z + (((z ^ (z >> 7n)) * (z | 61n)) & mask)) & mask)) & mask
    out.push(Number(z ^ (z >> 14n)) / 2 ** 32)
  }
  return out
}

describe('createRng', () => {
  it.each([0, 1, 42, 123456789, 2 ** 31 - 1, 2 ** 32 - 1])('follows the unsigned 32-bit steps for seed %i', (seed) => {
    const rng = createRng(seed)
    const drawn = Array.from({ length: 200 }, () => rng())
    expect(drawn).toEqual(bigIntMulberry32(seed, 200))
    expect(drawn.every((value) => value >= 0 && value < 1)).toBe(true)
  })

  it('gives two generators of one seed the same sequence, in step', () => {
    const first = createRng(7)
    const second = createRng(7)
    for (let i = 0; i < 50; i++) expect(first()).toBe(second())
    expect(createRng(8)()).not.toBe(createRng(7)())
  })
})

describe('shuffle', () => {
  it('exchanges i with floor(rng * (i + 1)) from the last index down, on a copy', () => {
    const draws = [0.9, 0.0, 0.5] // i = 3 -> j 3, i = 2 -> j 0, i = 1 -> j 1
    let next = 0
    const list = ['a', 'b', 'c', 'd']
    expect(shuffle(list, () => draws[next++])).toEqual(['c', 'b', 'a', 'd'])
    expect(list).toEqual(['a', 'b', 'c', 'd'])
    expect(next).toBe(3)
  })

  it('keeps every element exactly once', () => {
    const list = Array.from({ length: 70 }, (_, i) => i)
    expect(shuffle(list, createRng(99)).sort((a, b) => a - b)).toEqual(list)
  })
})
