// The one factory of each record the page keeps, for tests: a whole record
// with plain defaults, changed by the fields a test names. Suites that want
// other defaults pass them here, so a new field is added in one place.
import type { SchoolClass, SeatingRecord, Student } from '../types'

const stamp = '2024-05-01T02:05:09.123Z'

export function makeClass(id: number, fields: Partial<SchoolClass> = {}): SchoolClass {
  return {
    id,
    name: `班级${id}`,
    rowCount: 7,
    colCount: 8,
    layoutMode: 'grid',
    podiumSide: 'top',
    createdAt: stamp,
    updatedAt: stamp,
    ...fields,
  }
}

export function makeStudent(id: number, fields: Partial<Student> = {}): Student {
  return {
    id,
    classId: 1,
    studentNo: String(20240100 + id),
    name: `学生${id}`,
    gender: 'male',
    heightCm: 160,
    score: 90,
    focusFront: false,
    note: null,
    createdAt: stamp,
    updatedAt: stamp,
    ...fields,
  }
}

// A student of a seating roster: boys and girls in turn, each a centimetre
// taller than the one before, no score.
export function pupil(id: number, fields: Partial<Student> = {}): Student {
  return makeStudent(id, {
    studentNo: String(id).padStart(2, '0'),
    gender: id % 2 ? 'male' : 'female',
    heightCm: 150 + id,
    score: null,
    createdAt: 'c',
    updatedAt: 'u',
    ...fields,
  })
}

export function makeRecord(id: number, classId: number, fields: Partial<SeatingRecord> = {}): SeatingRecord {
  return {
    id,
    classId,
    name: `记录${id}`,
    rulesSnapshot: '{}',
    seats: '[]',
    createdAt: stamp,
    ...fields,
  }
}
