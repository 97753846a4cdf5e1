// Small rosters built through the repositories themselves.

import { getDb } from '../../../data/db'
import { createClass } from '../../../data/classRepository'
import { importStudents } from '../../../data/studentRepository'
import type { ClassInput, SchoolClass, StudentInput } from '../../../data/types'

export function unwrap<T>(answer: { ok: true; value: T } | { ok: false; error: { message: string } }): T {
  if (!answer.ok) throw new Error(`expected success, got ${JSON.stringify(answer.error)}`)
  return answer.value
}

export async function makeClass(input: Partial<ClassInput> = {}): Promise<SchoolClass> {
  return unwrap(await createClass({ name: '三年二班', rowCount: 8, colCount: 9, layoutMode: 'grid', ...input }))
}

export function roster(count: number, firstNo = 1): StudentInput[] {
  return Array.from({ length: count }, (_, index) => ({
    studentNo: String(firstNo + index).padStart(3, '0'),
    name: `学生${firstNo + index}`,
    gender: index % 2 === 0 ? 'male' : 'female',
    heightCm: 140 + (index % 30),
    score: 60 + (index % 40),
  }))
}

export async function addStudents(classId: number, count: number, firstNo = 1): Promise<void> {
  const outcome = unwrap(await importStudents(classId, roster(count, firstNo)))
  if (outcome.imported !== count) throw new Error(`import stored ${outcome.imported} of ${count}`)
}

// Statements a test sends itself, to look at or bend stored rows.
export async function sql(query: string, values: (string | number | null)[] = []) {
  return (await getDb()).execute(query, values)
}

export async function rowsOf(query: string, values: (string | number | null)[] = []) {
  return (await getDb()).select(query, values)
}
