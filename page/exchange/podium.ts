// Where the podium text goes around a chart block, for both seat charts.
import type { PodiumSide } from './types'

export const podiumText = '讲台'
export const chartColumnWidth = 10

export function withPodium(block: string[][], side: PodiumSide): string[][] {
  switch (side) {
    case 'top':
      return [[podiumText], ...block]
    case 'bottom':
      return [...block, [podiumText]]
    case 'left':
      return block.map((row) => [podiumText, ...row])
    case 'right':
      return block.map((row) => [...row, podiumText])
  }
}

/** One width per sheet column: the block's columns, plus the podium's on the left or right. */
export function chartColumnWidths(blockColumns: number, side: PodiumSide): number[] {
  const columns = side === 'left' || side === 'right' ? blockColumns + 1 : blockColumns
  return Array.from({ length: columns }, () => chartColumnWidth)
}

export function emptyBlock(rows: number, columns: number): string[][] {
  return Array.from({ length: rows }, () => Array.from({ length: columns }, () => ''))
}

export function namesById(students: ReadonlyArray<{ id: number; name: string }>): Map<number, string> {
  return new Map(students.map((student) => [student.id, student.name]))
}
