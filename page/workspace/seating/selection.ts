// The two-click selection of both seat views: the first click selects, a
// click on the selected seat deselects, a click on another seat completes a pair.
import type { SeatPosition } from '../../engine'

export interface SelectionStep {
  selection: SeatPosition | null
  swap: [SeatPosition, SeatPosition] | null
}

export function nextSelection(selected: SeatPosition | null, clicked: SeatPosition): SelectionStep {
  if (!selected) return { selection: { row: clicked.row, col: clicked.col }, swap: null }
  if (selected.row === clicked.row && selected.col === clicked.col) return { selection: null, swap: null }
  return { selection: null, swap: [selected, { row: clicked.row, col: clicked.col }] }
}
