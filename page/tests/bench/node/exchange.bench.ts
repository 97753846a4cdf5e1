// Import of a 70-row roster, and each export for a full 15 x 15 class.
import { bench, describe } from 'vitest'
import { buildGroupRosterWorkbook } from '../../../exchange/buildGroupRosterWorkbook'
import { buildGroupSeatingWorkbook } from '../../../exchange/buildGroupSeatingWorkbook'
import { buildSeatingWorkbook } from '../../../exchange/buildSeatingWorkbook'
import { parseStudentWorkbook } from '../../../exchange/parseStudentWorkbook'
import { fixture, student } from '../../../exchange/testing/fixtures'
import type { GroupArea, SeatAssignment } from '../../../exchange/types'

const rosterXlsx = fixture('roster-70.xlsx')
const rosterXls = fixture('roster-70.xls')

const size = { rows: 15, cols: 15 }
const students = Array.from({ length: size.rows * size.cols }, (_, i) => student(`学生${i + 1}`, { id: i + 1 }))
const assignments: SeatAssignment[] = students.map((s, i) => ({
  seat: { row: Math.floor(i / size.cols) + 1, col: (i % size.cols) + 1 },
  studentId: s.id,
}))
// Areas 2 wide and 3 high with a free column between them: 5 across, 5 down.
const areas: GroupArea[] = Array.from({ length: 25 }, (_, g) => {
  const topRow = Math.floor(g / 5) * 3
  const leftCol = (g % 5) * 3
  const seats = Array.from({ length: 6 }, (_, k) => ({
    row: topRow + Math.floor(k / 2),
    col: leftCol + (k % 2),
    studentId: g * 6 + k + 1,
  }))
  return { group: g + 1, bounds: { topRow, leftCol, width: 2, height: 3 }, seats }
})
const groups = Array.from({ length: Math.ceil(students.length / 6) }, (_, g) =>
  students.slice(g * 6, g * 6 + 6).map((s) => s.id),
)

describe('roster import, 70 rows', () => {
  bench('parse .xlsx', () => {
    if (!parseStudentWorkbook(rosterXlsx).ok) throw new Error('roster not read')
  })
  bench('parse .xls', () => {
    if (!parseStudentWorkbook(rosterXls).ok) throw new Error('roster not read')
  })
})

describe('exports, 15 x 15 class', () => {
  bench('seat chart', () => {
    buildSeatingWorkbook(size, assignments, students, 'top')
  })
  bench('group seat chart', () => {
    buildGroupSeatingWorkbook(areas, students, 'left')
  })
  bench('group roster', () => {
    buildGroupRosterWorkbook(groups, students)
  })
})
