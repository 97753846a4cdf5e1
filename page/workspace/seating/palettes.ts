// Seat colourings of the two seat views. Grid seats take their colour from
// their anti-diagonal, area cells from their group number.

export interface Tone {
  background: string
  border: string
}

const chalkTokens = [
  '--color-chalk-blue',
  '--color-chalk-orange',
  '--color-chalk-violet',
  '--color-chalk-green',
  '--color-chalk-pink',
  '--color-chalk-amber',
] as const

const tint = (token: string, percent: number) => `color-mix(in srgb, var(${token}) ${percent}%, transparent)`

export const seatPalette: readonly Tone[] = chalkTokens.map((token) => ({
  background: tint(token, 7),
  border: tint(token, 20),
}))

/** Emerald-600, sky-700, amber-700, violet-700, rose-700, teal-700 of the default palette. */
const groupColours = [
  [59.6, 0.145, 163.225],
  [50, 0.134, 242.749],
  [55.5, 0.163, 48.998],
  [49.1, 0.27, 292.581],
  [51.4, 0.222, 16.935],
  [51.1, 0.096, 186.391],
] as const

const oklch = ([l, c, h]: readonly number[], alpha = 1) => `oklch(${l}% ${c} ${h} / ${alpha})`

export interface GroupTone extends Tone {
  badge: string
}

export const groupPalette: readonly GroupTone[] = groupColours.map((colour) => ({
  background: oklch(colour, 0.12),
  border: oklch(colour, 0.35),
  badge: oklch(colour),
}))

/** Non-negative index into a six-entry palette. */
export function paletteIndex(index: number): number {
  return ((index % 6) + 6) % 6
}

/** Seat (row, col), counted from 1: (1,1) is violet, (1,2) and (2,1) green. */
export function seatToneIndex(row: number, col: number): number {
  return paletteIndex(row + col)
}

/** Group 1 is the first colour; a missing group number counts as group 1. */
export function groupToneIndex(group: number | null | undefined): number {
  return paletteIndex((typeof group === 'number' && Number.isFinite(group) ? group : 1) - 1)
}
