import { shuffle } from './random'
import type { ArrangeRules, SeatStudent } from './types'

/** Missing values (null) sort after every number, whichever the direction. */
export function compareNullable(a: number | null, b: number | null, ascending: boolean): number {
  const aMissing = a == null
  const bMissing = b == null
  if (aMissing || bMissing) return aMissing === bMissing ? 0 : aMissing ? 1 : -1
  return ascending ? a - b : b - a
}

const femaleFirst = (student: SeatStudent): number => (student.gender === 'female' ? 0 : 1)

type Comparator = (a: SeatStudent, b: SeatStudent) => number

const comparators: Partial<Record<string, Comparator>> = {
  height_asc: (a, b) => compareNullable(a.heightCm, b.heightCm, true),
  height_desc: (a, b) => compareNullable(a.heightCm, b.heightCm, false),
  score_asc: (a, b) => compareNullable(a.score, b.score, true),
  score_desc: (a, b) => compareNullable(a.score, b.score, false),
  score_balance: (a, b) => compareNullable(a.score, b.score, false),
  gender_balance: (a, b) => femaleFirst(a) - femaleFirst(b) || a.id - b.id,
}

/**
 * A stable sorted copy: ties keep roster order. Only "random" draws from the
 * generator. A rule outside the seven known ones keeps roster order.
 */
export function sortStudents(
  students: readonly SeatStudent[],
  rules: Pick<ArrangeRules, 'sortRule'>,
  rng: () => number,
): SeatStudent[] {
  if (rules.sortRule === 'random') return shuffle(students, rng)
  const comparator = Object.hasOwn(comparators, rules.sortRule) ? comparators[rules.sortRule] : undefined
  return comparator ? students.slice().sort(comparator) : students.slice()
}
