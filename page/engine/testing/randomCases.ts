import { createRng } from '../random'
import { sortRules, type ArrangeOptions, type ArrangeRules, type ExclusionPair, type GridSize, type SeatStudent } from '../types'
import { makeStudent } from './fixtures'

export interface ArrangeCase {
  students: SeatStudent[]
  size: GridSize
  rules: ArrangeRules
  exclusions: ExclusionPair[]
  seed: number
  options: ArrangeOptions
}

/** A random but replayable arrangement input: the same case number always gives the same case. */
export function randomArrangeCase(caseNumber: number): ArrangeCase {
  const rng = createRng(caseNumber * 7919 + 1)
  const int = (min: number, max: number): number => min + Math.floor(rng() * (max - min + 1))
  const chance = (p: number): boolean => rng() < p
  const pick = <T>(list: readonly T[]): T => list[int(0, list.length - 1)]

  const count = int(0, 70)
  // Roster ids are not in roster order, as with a student list sorted by number.
  const ids = Array.from({ length: count }, (_, i) => i + 1).sort(() => rng() - 0.5)
  const heightGaps = rng() * 0.5
  const scoreGaps = rng() * 0.5
  const focusShare = rng() * 0.6
  const maleShare = chance(0.15) ? pick([0, 1]) : rng()
  const students = ids.map((id) =>
    makeStudent(id, {
      gender: rng() < maleShare ? 'male' : 'female',
      heightCm: chance(heightGaps) ? null : int(140, 150 + int(0, 40)),
      score: chance(scoreGaps) ? null : int(-10, 100) + (chance(0.2) ? 0.5 : 0),
      focusFront: rng() < focusShare,
    }),
  )

  const size = { rows: int(1, 15), cols: int(1, 15) }
  const rules: ArrangeRules = { sortRule: pick(sortRules), focusFrontEnabled: chance(0.5), genderAlternate: chance(0.5) }
  const known = ids.length > 0 ? ids : [1]
  const exclusions: ExclusionPair[] = []
  if (chance(0.35)) {
    // Dense: every pair among a group of students, in a random order.
    const group = known.slice(0, int(2, Math.max(2, Math.min(known.length, chance(0.1) ? 40 : 14))))
    for (let i = 0; i < group.length; i++) {
      for (let j = i + 1; j < group.length; j++) exclusions.push(chance(0.5) ? { aId: group[i], bId: group[j] } : { aId: group[j], bId: group[i] })
    }
    exclusions.sort(() => rng() - 0.5)
  } else {
    // Sparse, with the odd repeated pair and an id that is not on the roster.
    for (let i = int(0, 30); i > 0; i--) exclusions.push({ aId: pick(known), bId: pick(known) })
    if (chance(0.2)) exclusions.push({ aId: pick(known), bId: 999 })
    if (exclusions.length > 0 && chance(0.2)) exclusions.push({ ...exclusions[0] })
  }

  const isolatedIds = Array.from({ length: int(0, 10) }, () => (chance(0.1) ? 998 : pick(known)))
  return { students, size, rules, exclusions, seed: int(0, 2 ** 32 - 1), options: { isolatedIds } }
}
