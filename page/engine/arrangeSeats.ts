import { buildArrangeResult, prepareArrangement } from './arrangement'
import { repairExclusions } from './exclusionRepair'
import { isolateStudents } from './isolation'
import type { ArrangeOptions, ArrangeResult, ArrangeRules, ExclusionPair, GridSize, SeatStudent } from './types'

/**
 * Seats the students on the grid under the rules, in this order: sort, cut the
 * overflow, place focus students on the front rows, then the others, give
 * focus students without a front cell a free cell, separate exclusion pairs,
 * clear the neighbours of isolated students, and report what could not be met.
 * The same arguments and seed always give the same result.
 */
export function arrangeSeats(
  students: readonly SeatStudent[],
  size: GridSize,
  rules: ArrangeRules,
  exclusions: readonly ExclusionPair[],
  seed: number = Math.floor(Math.random() * 2 ** 31),
  options?: ArrangeOptions,
): ArrangeResult {
  const arrangement = prepareArrangement(students, size, rules, seed)
  repairExclusions(arrangement, exclusions)
  const isolationViolatedIds = isolateStudents(arrangement, exclusions, options?.isolatedIds ?? [])
  return buildArrangeResult(arrangement, exclusions, isolationViolatedIds)
}
