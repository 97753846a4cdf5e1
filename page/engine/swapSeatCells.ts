import type { SeatCell, SeatPosition, SwapResult } from './types'

export const emptySwapMessage = '无法交换两个空位'

/**
 * Exchanges the students of two cells, or moves a student to an empty cell.
 * Untouched cells keep their order; the filled cells go last, a before b.
 * Checks no rule; the caller's list is never changed.
 */
export function swapSeatCells(cells: readonly SeatCell[], a: SeatPosition, b: SeatPosition): SwapResult {
  const aIndex = cells.findIndex((cell) => cell.row === a.row && cell.col === a.col)
  const bIndex = cells.findIndex((cell) => cell.row === b.row && cell.col === b.col)
  if (aIndex < 0 && bIndex < 0) return { ok: false, message: emptySwapMessage }
  // The same cell twice would otherwise be written twice into the chart.
  if (a.row === b.row && a.col === b.col) return { ok: true, value: cells.slice() }

  const rest = cells.filter((_, index) => index !== aIndex && index !== bIndex)
  const moved: SeatCell[] = []
  if (aIndex >= 0 && bIndex >= 0) {
    moved.push({ row: a.row, col: a.col, studentId: cells[bIndex].studentId })
    moved.push({ row: b.row, col: b.col, studentId: cells[aIndex].studentId })
  } else if (aIndex >= 0) {
    moved.push({ row: b.row, col: b.col, studentId: cells[aIndex].studentId })
  } else {
    moved.push({ row: a.row, col: a.col, studentId: cells[bIndex].studentId })
  }
  return { ok: true, value: [...rest, ...moved] }
}
