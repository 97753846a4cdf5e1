import type { ArrangeRules, ExclusionPair, GridSize } from '../types'
import { makeRoster } from './fixtures'
import type { ArrangeCase } from './randomCases'

/** 70 students with every pair among them as an exclusion and 10 isolated students. */
export function everyPairExcluded(size: GridSize): ArrangeCase {
  const students = makeRoster(70, (i) => ({
    gender: i % 3 === 0 ? 'female' : 'male',
    heightCm: i % 9 === 0 ? null : 140 + ((i * 17) % 45),
    score: i % 11 === 0 ? null : (i * 37) % 100,
    focusFront: i % 6 === 0,
  }))
  const exclusions: ExclusionPair[] = []
  for (let a = 1; a <= 70; a++) for (let b = a + 1; b <= 70; b++) exclusions.push({ aId: a, bId: b })
  const rules: ArrangeRules = { sortRule: 'height_asc', focusFrontEnabled: true, genderAlternate: true }
  const isolatedIds = [3, 9, 14, 22, 30, 38, 45, 51, 60, 68]
  return { students, size, rules, exclusions, seed: 20240901, options: { isolatedIds } }
}
