import { GridCells, isFrontRow } from './grid'
import { placeStudents } from './placement'
import { createRng } from './random'
import { findAdjacentExclusions, placeStudent, type SeatMap, type StudentMap } from './seatMaps'
import { sortStudents } from './sortStudents'
import type { ArrangeResult, ArrangeRules, ExclusionPair, GridSize, SeatStudent } from './types'

/** The working state of one arrangement, shared by its steps. */
export interface Arrangement {
  grid: GridCells
  /** Seated students in sorted order. */
  seated: SeatStudent[]
  /** Students beyond the grid's capacity, in sorted order; never placed. */
  overflow: SeatStudent[]
  /** Seated students marked for the front (none when the rule is off), in sorted order. */
  focus: SeatStudent[]
  focusIds: Set<number>
  seatMap: SeatMap
  studentMap: StudentMap
}

/** Sorting, overflow, the two placement passes and the seating of focus students left over. */
export function prepareArrangement(
  students: readonly SeatStudent[],
  size: GridSize,
  rules: ArrangeRules,
  seed: number,
): Arrangement {
  const rng = createRng(seed)
  const grid = new GridCells(size)
  const sorted = sortStudents(students, rules, rng)
  const seated = sorted.slice(0, grid.cells.length)
  const overflow = sorted.slice(grid.cells.length)

  const focus = rules.focusFrontEnabled ? seated.filter((student) => student.focusFront) : []
  const focusIds = new Set(focus.map((student) => student.id))
  const others = seated.filter((student) => !focusIds.has(student.id))
  const frontCells = grid.cells.filter(isFrontRow)
  const backCells = grid.cells.filter((cell) => !isFrontRow(cell))
  const alternate =
    rules.genderAlternate &&
    seated.some((student) => student.gender === 'male') &&
    seated.some((student) => student.gender !== 'male')

  const seatMap: SeatMap = new Map()
  const studentMap: StudentMap = new Map()
  const focusLeft = placeStudents(focus, frontCells, alternate, seatMap, studentMap)
  const freeFront = frontCells.filter((cell) => !seatMap.has(cell))
  placeStudents(others, [...freeFront, ...backCells], alternate, seatMap, studentMap)

  // Focus students who found no front cell take the free cells in row-major
  // order, which puts them as near the front as the grid still allows.
  const freeCells = grid.cells.filter((cell) => !seatMap.has(cell))
  focusLeft.forEach((student, i) => placeStudent(student.id, freeCells[i], seatMap, studentMap))

  return { grid, seated, overflow, focus, focusIds, seatMap, studentMap }
}

/** Assignments in seat-map order and the report of the rules that were broken. */
export function buildArrangeResult(
  arrangement: Arrangement,
  exclusions: readonly ExclusionPair[],
  isolationViolatedIds: number[],
): ArrangeResult {
  const { seatMap, studentMap } = arrangement
  return {
    assignments: [...seatMap].map(([cell, studentId]) => ({ seat: { row: cell.row, col: cell.col }, studentId })),
    report: {
      unsatisfiedExclusions: findAdjacentExclusions(exclusions, studentMap),
      focusFrontViolatedIds: arrangement.focus
        .filter((student) => !isFrontRow(studentMap.get(student.id)!))
        .map((student) => student.id),
      overflowStudentIds: arrangement.overflow.map((student) => student.id),
      isolationViolatedIds,
    },
  }
}
