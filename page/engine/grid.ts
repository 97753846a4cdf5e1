import { frontRowCount } from './constants'
import type { GridSize, SeatPosition } from './types'

/** All cells of the grid in row-major order: row 1 left to right, then row 2, and so on. */
export function listSeats(size: GridSize): SeatPosition[] {
  const rows = wholeCount(size.rows)
  const cols = wholeCount(size.cols)
  const cells: SeatPosition[] = []
  for (let row = 1; row <= rows; row++) {
    for (let col = 1; col <= cols; col++) cells.push({ row, col })
  }
  return cells
}

/** Up, down, left or right of each other; diagonal cells are not adjacent. */
export function isAdjacent(a: SeatPosition, b: SeatPosition): boolean {
  return Math.abs(a.row - b.row) + Math.abs(a.col - b.col) === 1
}

export const isFrontRow = (cell: SeatPosition): boolean => cell.row <= frontRowCount

export const isEvenCell = (cell: SeatPosition): boolean => (cell.row + cell.col) % 2 === 0

function wholeCount(value: number): number {
  return Number.isFinite(value) && value > 0 ? Math.floor(value) : 0
}

/**
 * The cells of one grid as shared objects: the seat map is keyed by these, so
 * a cell found by position is the same key as the one placed earlier.
 */
export class GridCells {
  readonly rows: number
  readonly cols: number
  readonly cells: SeatPosition[]

  constructor(size: GridSize) {
    this.rows = wholeCount(size.rows)
    this.cols = wholeCount(size.cols)
    this.cells = listSeats(size)
  }

  /** Position of a cell in row-major order. */
  indexOf(cell: SeatPosition): number {
    return (cell.row - 1) * this.cols + (cell.col - 1)
  }

  at(row: number, col: number): SeatPosition | undefined {
    if (row < 1 || row > this.rows || col < 1 || col > this.cols) return undefined
    return this.cells[(row - 1) * this.cols + (col - 1)]
  }

  /** The neighbours inside the grid, in the order up, down, left, right. */
  neighbours(cell: SeatPosition): SeatPosition[] {
    const around = [
      this.at(cell.row - 1, cell.col),
      this.at(cell.row + 1, cell.col),
      this.at(cell.row, cell.col - 1),
      this.at(cell.row, cell.col + 1),
    ]
    return around.filter((neighbour): neighbour is SeatPosition => neighbour !== undefined)
  }
}
