import { buildArrangeResult, prepareArrangement } from '../arrangement'
import { isolateStudents } from '../isolation'
import type { ArrangeOptions, ArrangeResult, ArrangeRules, ExclusionPair, GridSize, SeatStudent } from '../types'
import { repairExclusionsLiteral } from './literalRepair'

/** The direct, unoptimised arrangement, kept to check the fast one against. */
export function arrangeSeatsLiteral(
  students: readonly SeatStudent[],
  size: GridSize,
  rules: ArrangeRules,
  exclusions: readonly ExclusionPair[],
  seed: number,
  options?: ArrangeOptions,
): ArrangeResult {
  const arrangement = prepareArrangement(students, size, rules, seed)
  repairExclusionsLiteral(arrangement, exclusions)
  const isolationViolatedIds = isolateStudents(arrangement, exclusions, options?.isolatedIds ?? [])
  return buildArrangeResult(arrangement, exclusions, isolationViolatedIds)
}
