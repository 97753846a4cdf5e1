// The two-click selection of both seat views: the first click selects, a
// click on the selected seat deselects, a click on another seat completes a pair.
import { ref } from 'vue'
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

/** The selection state a seat view keeps: a click selects, deselects or reports a pair. */
export function useSeatSelection(onSwap: (first: SeatPosition, second: SeatPosition) => void) {
  const selectedCell = ref<SeatPosition | null>(null)
  function select(row: number, col: number): void {
    const { selection, swap } = nextSelection(selectedCell.value, { row, col })
    selectedCell.value = selection
    if (swap) onSwap(swap[0], swap[1])
  }
  const isSelected = (row: number, col: number) =>
    selectedCell.value !== null && selectedCell.value.row === row && selectedCell.value.col === col
  return { selectedCell, select, isSelected }
}

/** The grid of a seat view: `cols` equal columns 6 px apart. */
export function seatGridStyle(cols: number) {
  return { display: 'grid', gridTemplateColumns: `repeat(${cols}, minmax(0, 1fr))`, gap: '6px' }
}
