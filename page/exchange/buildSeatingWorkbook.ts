// The seat chart of the grid layout as an .xlsx workbook (sheet "座位表").
import { chartColumnWidths, emptyBlock, namesById, withPodium } from './podium'
import { singleSheetWorkbook } from './singleSheetWorkbook'
import type { GridSize, PodiumSide, SeatAssignment, Student } from './types'

export function buildSeatingWorkbook(
  size: GridSize,
  assignments: readonly SeatAssignment[],
  students: readonly Student[],
  podiumSide: PodiumSide,
): Uint8Array {
  const names = namesById(students)
  const block = emptyBlock(size.rows, size.cols)
  for (const { seat, studentId } of assignments) {
    // A chart made before the class was made smaller can name seats the grid no longer has.
    if (seat.row < 1 || seat.row > size.rows || seat.col < 1 || seat.col > size.cols) continue
    block[seat.row - 1][seat.col - 1] = names.get(studentId) ?? ''
  }
  return singleSheetWorkbook('座位表', withPodium(block, podiumSide), chartColumnWidths(size.cols, podiumSide))
}
