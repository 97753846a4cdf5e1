// An in-memory stand-in for the student repository, for component tests that
// run the real stores: it keeps a roster, records the calls, and refuses
// what a test asks it to.
import { vi } from 'vitest'
import { errResult, okResult, dbError, type AppError, type Result } from '../../data/result'
import type { ImportResult, Student, StudentInput, StudentPatch } from '../../data/types'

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
    createdAt: '2024-05-01T02:05:09.123Z',
    updatedAt: '2024-05-01T02:05:09.123Z',
    ...fields,
  }
}

export function createFakeRoster() {
  let nextId = 100
  const roster = {
    students: [] as Student[],
    /** The next create or update answers this failure instead. */
    refusal: null as AppError | null,
    /** Removing one of these ids fails as the database would. */
    failingRemovals: new Set<number>(),
    importAnswer: null as Result<ImportResult> | null,

    listStudents: vi.fn(async (classId: number): Promise<Result<Student[]>> =>
      okResult(roster.students.filter((student) => student.classId === classId).map((student) => ({ ...student }))),
    ),
    createStudent: vi.fn(async (classId: number, input: StudentInput): Promise<Result<Student>> => {
      if (roster.refusal) return errResult(roster.refusal)
      const student = makeStudent(nextId++, {
        classId,
        ...input,
        heightCm: input.heightCm ?? null,
        score: input.score ?? null,
        focusFront: input.focusFront ?? false,
        note: input.note ?? null,
      })
      roster.students.push(student)
      return okResult(student)
    }),
    updateStudent: vi.fn(async (id: number, patch: StudentPatch): Promise<Result<Student>> => {
      if (roster.refusal) return errResult(roster.refusal)
      const index = roster.students.findIndex((student) => student.id === id)
      roster.students[index] = { ...roster.students[index], ...patch } as Student
      return okResult(roster.students[index])
    }),
    deleteStudent: vi.fn(async (id: number): Promise<Result<void>> => {
      if (roster.failingRemovals.has(id)) return errResult(dbError('删除学生失败'))
      roster.students = roster.students.filter((student) => student.id !== id)
      return okResult()
    }),
    importStudents: vi.fn(
      async (_classId: number, rows: StudentInput[]): Promise<Result<ImportResult>> =>
        roster.importAnswer ?? okResult({ imported: rows.length, errors: [] }),
    ),
  }
  return roster
}

export type FakeRoster = ReturnType<typeof createFakeRoster>
