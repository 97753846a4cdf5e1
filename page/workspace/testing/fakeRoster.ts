// An in-memory stand-in for the student repository, for component tests that
// run the real stores: it keeps a roster, records the calls, and refuses
// what a test asks it to. Each call is typed by the real repository's.
import { vi } from 'vitest'
import { errResult, okResult, dbError, type AppError, type Result } from '../../data/result'
import type * as repository from '../../data/studentRepository'
import { makeStudent } from '../../data/testing/records'
import type { ImportResult, Student } from '../../data/types'

export function createFakeRoster() {
  let nextId = 100
  const roster = {
    students: [] as Student[],
    /** The next create or update answers this failure instead. */
    refusal: null as AppError | null,
    /** Removing one of these ids fails as the database would. */
    failingRemovals: new Set<number>(),
    importAnswer: null as Result<ImportResult> | null,
  }
  const calls = {
    listStudents: vi.fn<typeof repository.listStudents>(async (classId) =>
      okResult(roster.students.filter((student) => student.classId === classId).map((student) => ({ ...student }))),
    ),
    createStudent: vi.fn<typeof repository.createStudent>(async (classId, input) => {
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
    updateStudent: vi.fn<typeof repository.updateStudent>(async (id, patch) => {
      if (roster.refusal) return errResult(roster.refusal)
      const index = roster.students.findIndex((student) => student.id === id)
      roster.students[index] = { ...roster.students[index], ...patch } as Student
      return okResult(roster.students[index])
    }),
    deleteStudent: vi.fn<typeof repository.deleteStudent>(async (id) => {
      if (roster.failingRemovals.has(id)) return errResult(dbError('删除学生失败'))
      roster.students = roster.students.filter((student) => student.id !== id)
      return okResult()
    }),
    importStudents: vi.fn<typeof repository.importStudents>(
      async (_classId, rows) =>
        roster.importAnswer ?? okResult({ imported: rows.length, errors: [] }),
    ),
  }
  return Object.assign(roster, calls)
}

export type FakeRoster = ReturnType<typeof createFakeRoster>
