/** Rows 1 to frontRowCount are the front rows. */
export const frontRowCount = 3

/** Bounds of the exclusion-repair budget, which grows with the seated students. */
export const maxRepairSteps = 80000
export const minRepairSteps = 16000
export const repairStepsPerStudent = 6000

/** Grouping uses this seed whenever the options carry none, so a grouping is repeatable. */
export const defaultGroupingSeed = 42
