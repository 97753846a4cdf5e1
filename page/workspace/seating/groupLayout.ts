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

/**
 * The engine answers both capacity failures alike. The areas do not fit side
 * by side exactly when no column is left for an area's width, and then it
 * answers 2 × layoutCols − 1 against the class's columns.
 */
export function capacityNotice(failure: CapacityFailure, layoutCols: number, classCols: number): string {
  const width = Math.floor((classCols - (layoutCols - 1)) / layoutCols)
  const columnsRanOut = !(width >= 1) && failure.needed === 2 * layoutCols - 1 && failure.available === classCols
  return columnsRanOut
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
    if (!Array.isArray(area?.seats)) continue
    for (const seat of area.seats) {
      if (!seat) continue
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
