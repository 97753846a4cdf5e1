// Pairs of students who must not sit next to each other, kept with the
// smaller student id first so that either order names one row.

import type { RowObject } from '../platform/database'
import { guarded, isDuplicate, readBackInserted } from './repository'
import { conflictError, errResult, okResult, validationError, type Result } from './result'
import { intColumn } from './rows'
import type { Exclusion } from './types'

const exclusionColumns = 'id, class_id, student_a_id, student_b_id'

function toExclusion(row: RowObject): Exclusion {
  return {
    id: intColumn(row, 'id'),
    classId: intColumn(row, 'class_id'),
    studentAId: intColumn(row, 'student_a_id'),
    studentBId: intColumn(row, 'student_b_id'),
  }
}

export function listExclusions(classId: number): Promise<Result<Exclusion[]>> {
  return guarded('查询打散规则失败', { classId }, async (db) => {
    const rows = await db.select(`SELECT ${exclusionColumns} FROM exclusions WHERE class_id = $1`, [classId])
    return okResult(rows.map(toExclusion))
  })
}

export async function createExclusion(classId: number, aId: number, bId: number): Promise<Result<Exclusion>> {
  if (aId === bId) return errResult(validationError('不能将同一学生设为打散对'))
  return guarded('添加打散规则失败', { classId, aId, bId }, async (db) => {
    try {
      await db.execute('INSERT INTO exclusions (class_id, student_a_id, student_b_id) VALUES ($1, $2, $3)', [
        classId,
        Math.min(aId, bId),
        Math.max(aId, bId),
      ])
    } catch (failure) {
      if (isDuplicate(failure)) return errResult(conflictError('该打散对已存在'))
      throw failure
    }
    return readBackInserted(db, `SELECT ${exclusionColumns} FROM exclusions`, toExclusion, '创建打散规则后读取失败')
  })
}

export function deleteExclusion(id: number): Promise<Result<void>> {
  return guarded('删除打散规则失败', { id }, async (db) => {
    await db.execute('DELETE FROM exclusions WHERE id = $1', [id])
    return okResult()
  })
}
