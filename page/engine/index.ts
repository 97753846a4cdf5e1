// The seat-arrangement and grouping engine: pure, synchronous functions on
// plain values, with no state between calls.
export * from './types'
export { frontRowCount, maxRepairSteps, minRepairSteps, repairStepsPerStudent, defaultGroupingSeed } from './constants'
export { createRng, shuffle } from './random'
export { sortStudents, compareNullable } from './sortStudents'
export { listSeats, isAdjacent } from './grid'
export { findAdjacentExclusions, swapStudents, type SeatMap, type StudentMap } from './seatMaps'
export { repairBudget } from './repairBudget'
export { arrangeSeats } from './arrangeSeats'
export { swapSeatCells, emptySwapMessage } from './swapSeatCells'
export { isValidGroupNumber } from './groupNumbers'
export { makeGroups } from './makeGroups'
export { layoutGroupAreas } from './layoutGroupAreas'
