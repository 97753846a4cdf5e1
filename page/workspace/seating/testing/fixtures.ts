// Small rosters and areas for the seating tab's tests.
import type { GroupArea } from '../../../engine'
import { makeClass } from '../../../data/testing/records'
import type { SchoolClass } from '../../../data/types'

export { pupil } from '../../../data/testing/records'

export function schoolClass(fields: Partial<SchoolClass> = {}): SchoolClass {
  return makeClass(1, { name: '三年级1班', rowCount: 3, colCount: 4, createdAt: 'c', updatedAt: 'u', ...fields })
}

/** Two areas of 2 × 1 seats side by side with a gap column: group 1 at column 0, group 2 at column 2. */
export function twoAreas(): GroupArea[] {
  return [
    {
      group: 1,
      bounds: { topRow: 0, leftCol: 0, width: 1, height: 2 },
      seats: [
        { row: 0, col: 0, studentId: 1 },
        { row: 1, col: 0, studentId: null },
      ],
    },
    {
      group: 2,
      bounds: { topRow: 0, leftCol: 2, width: 1, height: 2 },
      seats: [
        { row: 0, col: 2, studentId: 2 },
        { row: 1, col: 2, studentId: null },
      ],
    },
  ]
}
