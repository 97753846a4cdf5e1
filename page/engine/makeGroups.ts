import { defaultGroupingSeed } from './constants'
import { isValidGroupNumber } from './groupNumbers'
import { createRng, shuffle } from './random'
import type { GroupingOptions, GroupingStudent, StudentGroup } from './types'

/**
 * Divides the students into groups of groupSize by the strategy; the students
 * who do not fill a whole group form a last group, or join the first one with
 * "merge_front". Without a seed the result is a fixed function of the input.
 * A group size that is not a whole number of at least 1 forms no group.
 */
export function makeGroups(students: readonly GroupingStudent[], options: GroupingOptions): StudentGroup[] {
  const { groupSize } = options
  if (!isValidGroupNumber(groupSize)) return []
  const rng = createRng(options.seed ?? defaultGroupingSeed)
  const full = Math.floor(students.length / groupSize)
  const rest = students.length % groupSize
  if (full === 0) return [students.map((student) => student.id)]

  const count = rest > 0 ? full + 1 : full
  const groups: StudentGroup[] = Array.from({ length: count }, () => [])
  switch (options.strategy) {
    case 'gender_balanced':
      dealByGender(students, groups, rng)
      break
    case 'score_balanced':
      dealBySnakeOfScores(students, groups)
      break
    default:
      // "random", and the fallback for a strategy this engine does not know.
      shuffle(students, rng).forEach((student, c) => {
        groups[Math.min(Math.floor(c / groupSize), count - 1)].push(student.id)
      })
  }

  const last = groups[count - 1]
  if (options.remainder === 'merge_front' && rest > 0 && count > 1 && last.length < groupSize) {
    groups[0].push(...last)
    groups.pop()
  }
  return groups.filter((group) => group.length > 0)
}

/** Each group takes its share of the shuffled males, then of the shuffled females; the first groups take the extras. */
function dealByGender(students: readonly GroupingStudent[], groups: StudentGroup[], rng: () => number): void {
  const males = shuffle(students.filter((student) => student.gender === 'male'), rng)
  // Anything but "male" counts as female here, as in seat placement, so no student is dropped.
  const females = shuffle(students.filter((student) => student.gender !== 'male'), rng)
  const count = groups.length
  let nextMale = 0
  let nextFemale = 0
  groups.forEach((group, m) => {
    const maleShare = Math.floor(males.length / count) + (m < males.length % count ? 1 : 0)
    const femaleShare = Math.floor(females.length / count) + (m < females.length % count ? 1 : 0)
    for (let i = 0; i < maleShare; i++) group.push(males[nextMale++].id)
    for (let i = 0; i < femaleShare; i++) group.push(females[nextFemale++].id)
  })
}

/** Deals the students by score, highest first, back and forth across the groups; no random draw. */
function dealBySnakeOfScores(students: readonly GroupingStudent[], groups: StudentGroup[]): void {
  const count = groups.length
  // A missing score counts as 0: above negative scores, below positive ones.
  const ranked = students.slice().sort((a, b) => (b.score ?? 0) - (a.score ?? 0))
  ranked.forEach((student, c) => {
    const pass = Math.floor(c / count)
    const p = c % count
    groups[pass % 2 === 0 ? p : count - 1 - p].push(student.id)
  })
}
