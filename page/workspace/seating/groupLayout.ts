// Decisions of the group layout that are logic, not drawing: which typed
// inputs may reach the engine, which notice a capacity failure gets, and the
// exchange of two area seats.
import type { AreaSeat, GroupArea, GroupLayoutResult, SeatPosition } from '../../engine'
import { groupSizeBounds, groupSizeNotice, readWithin } from '../groupOptions'
import type { GroupLayoutInputs } from '../recordCodec'

export const layoutColsBounds = { min: 1, max: 6 } as const

/** The notice for a number input the engine must not see, or null when both may go. */
export function groupInputProblem(inputs: Pick<GroupLayoutInputs, 'groupSize' | 'layoutCols'>): string | null {
  if (readWithin(inputs.groupSize, groupSizeBounds) === null) return groupSizeNotice
  if (readWithin(inputs.layoutCols, layoutColsBounds) === null) {
    return `每排小组数须为 ${layoutColsBounds.min} 到 ${layoutColsBounds.max} 的整数`
  }
  return null
}

type CapacityFailure = Extract<GroupLayoutResult, { reason: 'capacity' }>

/** The engine says whether the columns or the rows ran out; the notice speaks of that one. */
export function capacityNotice(failure: CapacityFailure): string {
  return failure.lacking === 'cols'
    ? `座位区域不足：需要 ${failure.needed} 列，当前仅 ${failure.available} 列`
    : `座位区域不足：需要 ${failure.needed} 行，当前仅 ${failure.available} 行`
}

/**
 * Exchanges the students of the area seats at a and b in place (two empty
 * seats too). Answers false, changing nothing, when either cell is in no area.
 */
export function swapGroupSeats(areas: GroupArea[], a: SeatPosition, b: SeatPosition): boolean {
  let first: AreaSeat | undefined
  let second: AreaSeat | undefined
  search: for (const area of areas) {
    for (const seat of area.seats) {
      if (!first && seat.row === a.row && seat.col === a.col) first = seat
      if (!second && seat.row === b.row && seat.col === b.col) second = seat
      if (first && second) break search
    }
  }
  if (!first || !second) return false
  const moved = first.studentId
  first.studentId = second.studentId
  second.studentId = moved
  return true
}
