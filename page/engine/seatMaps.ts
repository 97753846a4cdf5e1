import { isAdjacent } from './grid'
import type { ExclusionPair, SeatPosition } from './types'

// An arrangement works on two maps kept one-to-one: the seat map (cell ->
// student id, in insertion order, which becomes the order of the assignments)
// and its inverse, the student map. Cells are the shared objects of GridCells.
export type SeatMap = Map<SeatPosition, number>
export type StudentMap = Map<number, SeatPosition>

export function placeStudent(id: number, cell: SeatPosition, seatMap: SeatMap, studentMap: StudentMap): void {
  seatMap.set(cell, id)
  studentMap.set(id, cell)
}

/** Moves a student to an empty cell: the old entry leaves the seat map and the new one goes last. */
export function moveStudent(id: number, target: SeatPosition, seatMap: SeatMap, studentMap: StudentMap): void {
  const from = studentMap.get(id)
  if (from !== undefined) seatMap.delete(from)
  placeStudent(id, target, seatMap, studentMap)
}

/** Exchanges the cells of two seated students; the seat map keeps its entry order. */
export function swapStudents(aId: number, bId: number, seatMap: SeatMap, studentMap: StudentMap): void {
  const aCell = studentMap.get(aId)
  const bCell = studentMap.get(bId)
  if (aCell === undefined || bCell === undefined) return
  seatMap.set(aCell, bId)
  seatMap.set(bCell, aId)
  studentMap.set(aId, bCell)
  studentMap.set(bId, aCell)
}

/** The pairs whose two students both have a cell and sit adjacent, in input order. */
export function findAdjacentExclusions(pairs: readonly ExclusionPair[], studentMap: StudentMap): ExclusionPair[] {
  return pairs.filter((pair) => {
    const aCell = studentMap.get(pair.aId)
    const bCell = studentMap.get(pair.bId)
    return aCell !== undefined && bCell !== undefined && isAdjacent(aCell, bCell)
  })
}
