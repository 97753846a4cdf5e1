import { maxRepairSteps, minRepairSteps, repairStepsPerStudent } from './constants'

/** Steps the exclusion repair may take for this many seated students. */
export function repairBudget(seatedCount: number): number {
  return Math.min(maxRepairSteps, Math.max(minRepairSteps, repairStepsPerStudent * seatedCount))
}
