// The roster of each class in `students`, with the 70-student limit and the
// all-or-nothing import.

import type { DatabaseHandle, RowObject, SqlValue } from '../platform/database'
import { guarded, isDuplicate, readBackInserted, sqlLines } from './repository'
import { inTransaction } from './transaction'
import {
  conflictError,
  dbError,
  errResult,
  notFoundError,
  okResult,
  validationError,
  type Result,
} from './result'
import {
  choiceColumn,
  countOf,
  flagColumn,
  intColumn,
  nullableNumberColumn,
  nullableTextColumn,
  textColumn,
} from './rows'
import { maxStudentsPerClass, validateStudent } from './studentValidation'
import type { Gender, ImportResult, ImportRowError, Student, StudentInput, StudentPatch } from './types'

export const studentColumns =
  'id, class_id, student_no, name, gender, height_cm, score, focus_front, note, created_at, updated_at'

const genders: readonly Gender[] = ['male', 'female']

const insertStudentSql = sqlLines(
  'INSERT INTO students (class_id, student_no, name, gender, height_cm, score, focus_front, note)',
  'VALUES ($1, $2, $3, $4, $5, $6, $7, $8)',
)

const updateStudentSql = sqlLines(
  'UPDATE students SET student_no = $1, name = $2, gender = $3, height_cm = $4, score = $5,',
  "focus_front = $6, note = $7, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = $8",
)

const selectStudentByIdSql = `SELECT ${studentColumns} FROM students WHERE id = $1`

function toStudent(row: RowObject): Student {
  return {
    id: intColumn(row, 'id'),
    classId: intColumn(row, 'class_id'),
    studentNo: textColumn(row, 'student_no'),
    name: textColumn(row, 'name'),
    gender: choiceColumn(row, 'gender', genders),
    heightCm: nullableNumberColumn(row, 'height_cm'),
    score: nullableNumberColumn(row, 'score'),
    focusFront: flagColumn(row, 'focus_front'),
    note: nullableTextColumn(row, 'note'),
    createdAt: textColumn(row, 'created_at'),
    updatedAt: textColumn(row, 'updated_at'),
  }
}

function insertValues(classId: number, input: StudentInput): SqlValue[] {
  return [
    classId,
    input.studentNo,
    input.name,
    input.gender,
    input.heightCm ?? null,
    input.score ?? null,
    input.focusFront ? 1 : 0,
    input.note ?? null,
  ]
}

async function countStudents(db: DatabaseHandle, classId: number): Promise<number> {
  return countOf(await db.select('SELECT COUNT(*) AS cnt FROM students WHERE class_id = $1', [classId]))
}

export function listStudents(classId: number): Promise<Result<Student[]>> {
  return guarded('查询学生列表失败', { classId }, async (db) => {
    const rows = await db.select(`SELECT ${studentColumns} FROM students WHERE class_id = $1 ORDER BY student_no`, [
      classId,
    ])
    return okResult(rows.map(toStudent))
  })
}

export async function createStudent(classId: number, input: StudentInput): Promise<Result<Student>> {
  const invalid = validateStudent(input)
  if (invalid) return errResult(validationError(invalid))
  return guarded('创建学生失败', { classId, studentNo: input.studentNo }, async (db) => {
    if ((await countStudents(db, classId)) >= maxStudentsPerClass) {
      return errResult(conflictError(`单班学生总数不能超过 ${maxStudentsPerClass} 人`))
    }
    try {
      await db.execute(insertStudentSql, insertValues(classId, input))
    } catch (failure) {
      if (isDuplicate(failure)) return errResult(conflictError(`学号 ${input.studentNo} 在该班级中已存在`))
      throw failure
    }
    return readBackInserted(db, `SELECT ${studentColumns} FROM students`, toStudent, '创建学生后读取失败')
  })
}

export function updateStudent(id: number, patch: StudentPatch): Promise<Result<Student>> {
  return guarded('更新学生失败', { id }, async (db) => {
    const found = await db.select(selectStudentByIdSql, [id])
    if (found.length === 0) return errResult(notFoundError('学生不存在'))
    const stored = toStudent(found[0])
    // Number, name and gender cannot be cleared; height, score and note can.
    const merged: StudentInput = {
      studentNo: patch.studentNo ?? stored.studentNo,
      name: patch.name ?? stored.name,
      gender: patch.gender ?? stored.gender,
      heightCm: patch.heightCm !== undefined ? patch.heightCm : stored.heightCm,
      score: patch.score !== undefined ? patch.score : stored.score,
      note: patch.note !== undefined ? patch.note : stored.note,
      focusFront: patch.focusFront !== undefined && patch.focusFront !== null ? patch.focusFront : stored.focusFront,
    }
    const invalid = validateStudent(merged)
    if (invalid) return errResult(validationError(invalid))
    try {
      await db.execute(updateStudentSql, [
        merged.studentNo,
        merged.name,
        merged.gender,
        merged.heightCm ?? null,
        merged.score ?? null,
        merged.focusFront ? 1 : 0,
        merged.note ?? null,
        id,
      ])
    } catch (failure) {
      if (isDuplicate(failure)) return errResult(conflictError('学号在该班级中已存在'))
      throw failure
    }
    const rows = await db.select(selectStudentByIdSql, [id])
    if (rows.length === 0) return errResult(dbError('更新学生后读取失败'))
    return okResult(toStudent(rows[0]))
  })
}

export function deleteStudent(id: number): Promise<Result<void>> {
  return guarded('删除学生失败', { id }, async (db) => {
    await db.execute('DELETE FROM students WHERE id = $1', [id])
    return okResult()
  })
}

function checkImportRows(rows: StudentInput[]): ImportRowError[] {
  const errors: ImportRowError[] = []
  const seen = new Set<string>()
  rows.forEach((input, position) => {
    const row = position + 2
    const invalid = validateStudent(input)
    if (invalid) errors.push({ row, reason: invalid })
    else if (seen.has(input.studentNo)) errors.push({ row, reason: `学号 ${input.studentNo} 在导入文件中重复` })
    else seen.add(input.studentNo)
  })
  return errors
}

const batchFailure = (reason: string): Result<ImportResult> => okResult({ imported: 0, errors: [{ row: 0, reason }] })

export async function importStudents(classId: number, rows: StudentInput[]): Promise<Result<ImportResult>> {
  const rowErrors = checkImportRows(rows)
  if (rowErrors.length > 0) return okResult({ imported: 0, errors: rowErrors })

  const context = { classId }
  return guarded('导入学生失败', context, async (db) => {
    const total = (await countStudents(db, classId)) + rows.length
    if (total > maxStudentsPerClass) {
      return batchFailure(`导入后总数 ${total} 超过单班上限 ${maxStudentsPerClass} 人`)
    }
    try {
      await inTransaction(
        db,
        async () => {
          for (const input of rows) await db.execute(insertStudentSql, insertValues(classId, input))
        },
        { log: '导入回滚失败', context },
      )
    } catch (failure) {
      if (isDuplicate(failure)) return batchFailure('存在与班级现有学生重复的学号')
      throw failure
    }
    return okResult({ imported: rows.length, errors: [] })
  })
}
