import type { Arrangement } from './arrangement'
import { isAdjacent, isFrontRow } from './grid'
import { moveStudent } from './seatMaps'
import type { ExclusionPair, SeatPosition } from './types'

/**
 * Empties the four neighbouring cells of each isolated student, in
 * configuration order: first by moving the student to a clear cell, else by
 * moving its neighbours away. Moves respect the front rows and the exclusion
 * pairs, and never land next to an isolated student, so a student once clear
 * stays clear. Answers the isolated students left with a neighbour.
 */
export function isolateStudents(
  arrangement: Arrangement,
  exclusions: readonly ExclusionPair[],
  isolatedIds: readonly number[],
): number[] {
  const { grid, seatMap, studentMap, focusIds } = arrangement
  const workList = isolatedIds.filter((id) => studentMap.has(id))
  if (workList.length === 0) return []
  const onWorkList = new Set(workList)
  const partners = seatedPartners(exclusions, arrangement)

  const isEmpty = (cell: SeatPosition): boolean => !seatMap.has(cell)
  const isClear = (cell: SeatPosition): boolean => grid.neighbours(cell).every(isEmpty)
  const isAllowed = (cell: SeatPosition, id: number): boolean =>
    !(focusIds.has(id) && !isFrontRow(cell)) &&
    !(partners.get(id) ?? []).some((partner) => isAdjacent(cell, studentMap.get(partner)!))
  const nextToOtherIsolated = (cell: SeatPosition, id: number): boolean =>
    workList.some((other) => other !== id && isAdjacent(cell, studentMap.get(other)!))
  // Recomputed for every search, so each search sees the moves made before it.
  const emptyCells = (): SeatPosition[] => grid.cells.filter(isEmpty)

  const violated: number[] = []
  for (const id of workList) {
    const cell = studentMap.get(id)!
    if (isClear(cell)) continue
    // Searched while the student still holds its cell, so no cell next to it qualifies.
    const clearCell = emptyCells().find((candidate) => isClear(candidate) && isAllowed(candidate, id))
    if (clearCell !== undefined) {
      moveStudent(id, clearCell, seatMap, studentMap)
      continue
    }
    for (const neighbourCell of grid.neighbours(cell)) {
      const neighbour = seatMap.get(neighbourCell)
      if (neighbour === undefined) continue
      const target = emptyCells().find(
        (candidate) =>
          isAllowed(candidate, neighbour) &&
          (!onWorkList.has(neighbour) || isClear(candidate)) &&
          !nextToOtherIsolated(candidate, neighbour),
      )
      if (target !== undefined) moveStudent(neighbour, target, seatMap, studentMap)
    }
    if (!isClear(cell)) violated.push(id)
  }
  return violated
}

/** Exclusion partners per student, counting only pairs whose two students both have a cell. */
function seatedPartners(exclusions: readonly ExclusionPair[], arrangement: Arrangement): Map<number, number[]> {
  const { studentMap } = arrangement
  const partners = new Map<number, number[]>()
  const add = (id: number, partner: number): void => {
    const list = partners.get(id)
    if (list) list.push(partner)
    else partners.set(id, [partner])
  }
  for (const { aId, bId } of exclusions) {
    if (!studentMap.has(aId) || !studentMap.has(bId)) continue
    add(aId, bId)
    add(bId, aId)
  }
  return partners
}
