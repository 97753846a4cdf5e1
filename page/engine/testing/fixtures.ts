import { engineStudent } from '../../data/engineStudent'
import { makeStudent as pageStudent } from '../../data/testing/records'
import type { ArrangeResult, ArrangeRules, GridSize, SeatPosition, SeatStudent } from '../types'

// The page's one student, as the engine is handed it.
export function makeStudent(id: number, fields: Partial<SeatStudent> = {}): SeatStudent {
  return engineStudent(pageStudent(id, { studentNo: String(id).padStart(3, '0'), heightCm: null, score: null, ...fields }))
}

/** Students with ids from `firstId`, each given the fields of its index. */
export function makeRoster(
  count: number,
  fields: (index: number) => Partial<SeatStudent> = () => ({}),
  firstId = 1,
): SeatStudent[] {
  return Array.from({ length: count }, (_, index) => makeStudent(firstId + index, fields(index)))
}

/** Rules that keep roster order (no heights) and switch the other rules off. */
export const plainRules: ArrangeRules = { sortRule: 'height_asc', focusFrontEnabled: false, genderAlternate: false }

export function seatOf(result: ArrangeResult, studentId: number): SeatPosition | undefined {
  return result.assignments.find((assignment) => assignment.studentId === studentId)?.seat
}

/** The chart as rows of ids, "." for an empty seat: easy to read in a failing test. */
export function chartRows(result: ArrangeResult, size: GridSize): string[] {
  const rows = Array.from({ length: size.rows }, () => Array<string>(size.cols).fill('.'))
  for (const { seat, studentId } of result.assignments) rows[seat.row - 1][seat.col - 1] = String(studentId)
  return rows.map((row) => row.join(' '))
}
