// The seat chart of the group layout as an .xlsx workbook (sheet "座位表"):
// the block spans the areas' seats from the grid's top-left cell, and each
// area's top-left seat also names its group.
import { chartColumnWidths, emptyBlock, namesById, withPodium } from './podium'
import { singleSheetWorkbook } from './singleSheetWorkbook'
import type { AreaSeat, GroupArea, PodiumSide, Student } from './types'

export function groupCornerText(group: number, name: string): string {
  return name === '' ? `第 ${group} 组` : `第 ${group} 组\u00b7${name}`
}

export function buildGroupSeatingWorkbook(
  areas: readonly GroupArea[],
  students: readonly Student[],
  podiumSide: PodiumSide,
): Uint8Array {
  const names = namesById(students)
  // A record edited by hand can name seats above or left of the grid; the sheet has no cell for them.
  const placed = (seat: AreaSeat) => seat.row >= 0 && seat.col >= 0
  const seats = areas.flatMap((area) => area.seats).filter(placed)
  const rows = seats.length === 0 ? 1 : Math.max(...seats.map((seat) => seat.row)) + 1
  const columns = seats.length === 0 ? 1 : Math.max(...seats.map((seat) => seat.col)) + 1
  const block = emptyBlock(rows, columns)
  for (const area of areas) {
    for (const seat of area.seats.filter(placed)) {
      const name = seat.studentId === null ? '' : (names.get(seat.studentId) ?? '')
      const isCorner = seat.row === area.bounds.topRow && seat.col === area.bounds.leftCol
      block[seat.row][seat.col] = isCorner ? groupCornerText(area.group, name) : name
    }
  }
  return singleSheetWorkbook('座位表', withPodium(block, podiumSide), chartColumnWidths(columns, podiumSide))
}
