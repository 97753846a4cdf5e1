// The rows of `classes`.

import { guarded, readBackInserted, sqlLines } from './repository'
import { conflictError, errResult, notFoundError, okResult, type Result } from './result'
import { choiceColumn, countOf, intColumn, textColumn } from './rows'
import type { RowObject } from '../platform/database'
import type { ClassInput, ClassPatch, LayoutMode, PodiumSide, SchoolClass } from './types'

export const classColumns = 'id, name, row_count, col_count, layout_mode, podium_side, created_at, updated_at'

const layoutModes: readonly LayoutMode[] = ['grid', 'group']
const podiumSides: readonly PodiumSide[] = ['top', 'bottom', 'left', 'right']

const updateClassSql = sqlLines(
  'UPDATE classes SET name = $1, row_count = $2, col_count = $3, layout_mode = $4, podium_side = $5,',
  "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = $6",
)

function toSchoolClass(row: RowObject): SchoolClass {
  return {
    id: intColumn(row, 'id'),
    name: textColumn(row, 'name'),
    rowCount: intColumn(row, 'row_count'),
    colCount: intColumn(row, 'col_count'),
    layoutMode: choiceColumn(row, 'layout_mode', layoutModes),
    podiumSide: choiceColumn(row, 'podium_side', podiumSides),
    createdAt: textColumn(row, 'created_at'),
    updatedAt: textColumn(row, 'updated_at'),
  }
}

export function listClasses(): Promise<Result<SchoolClass[]>> {
  return guarded('查询班级列表失败', undefined, async (db) => {
    const rows = await db.select(`SELECT ${classColumns} FROM classes ORDER BY created_at DESC`)
    return okResult(rows.map(toSchoolClass))
  })
}

export function getClass(id: number): Promise<Result<SchoolClass>> {
  return guarded('查询班级失败', { id }, async (db) => {
    const rows = await db.select(`SELECT ${classColumns} FROM classes WHERE id = $1`, [id])
    if (rows.length === 0) return errResult(notFoundError('班级不存在'))
    return okResult(toSchoolClass(rows[0]))
  })
}

export function createClass(input: ClassInput): Promise<Result<SchoolClass>> {
  return guarded('创建班级失败', { name: input.name }, async (db) => {
    await db.execute(
      'INSERT INTO classes (name, row_count, col_count, layout_mode, podium_side) VALUES ($1, $2, $3, $4, $5)',
      [input.name, input.rowCount, input.colCount, input.layoutMode, input.podiumSide ?? 'top'],
    )
    return readBackInserted(db, `SELECT ${classColumns} FROM classes`, toSchoolClass, '创建班级后读取失败')
  })
}

export async function updateClass(id: number, patch: ClassPatch): Promise<Result<SchoolClass>> {
  const current = await getClass(id)
  if (!current.ok) return current
  const stored = current.value
  const rowCount = patch.rowCount ?? stored.rowCount
  const colCount = patch.colCount ?? stored.colCount

  if (patch.rowCount != null || patch.colCount != null) {
    const checked = await guarded<void>('校验布局容量失败', { id }, async (db) => {
      const count = countOf(await db.select('SELECT COUNT(*) AS cnt FROM students WHERE class_id = $1', [id]))
      const capacity = rowCount * colCount
      if (capacity < count) {
        return errResult(conflictError(`布局容量 ${capacity} 小于现有学生数 ${count}，无法保存`))
      }
      return okResult()
    })
    if (!checked.ok) return checked
  }

  const written = await guarded<void>('更新班级失败', { id }, async (db) => {
    await db.execute(updateClassSql, [
      patch.name ?? stored.name,
      rowCount,
      colCount,
      patch.layoutMode ?? stored.layoutMode,
      patch.podiumSide ?? stored.podiumSide,
      id,
    ])
    return okResult()
  })
  if (!written.ok) return written
  return getClass(id)
}

export function deleteClass(id: number): Promise<Result<void>> {
  return guarded('删除班级失败', { id }, async (db) => {
    await db.execute('DELETE FROM classes WHERE id = $1', [id])
    return okResult()
  })
}
