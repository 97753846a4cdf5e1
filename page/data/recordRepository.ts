// Saved charts and groupings in `seating_records`. The two JSON texts are
// stored and answered exactly as given; their readers parse them.

import type { RowObject } from '../platform/database'
import { guarded, readBackInserted, sqlLines } from './repository'
import { errResult, notFoundError, okResult, type Result } from './result'
import { intColumn, textColumn } from './rows'
import { defaultRecordName } from './time'
import type { RecordChange, RecordInput, SeatingRecord } from './types'

export const recordColumns = 'id, class_id, name, rules_snapshot, seats, created_at'

const updateRecordSql = sqlLines(
  'UPDATE seating_records SET seats = $1, rules_snapshot = $2,',
  "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = $3",
)

function toRecord(row: RowObject): SeatingRecord {
  return {
    id: intColumn(row, 'id'),
    classId: intColumn(row, 'class_id'),
    name: textColumn(row, 'name'),
    rulesSnapshot: textColumn(row, 'rules_snapshot'),
    seats: textColumn(row, 'seats'),
    createdAt: textColumn(row, 'created_at'),
  }
}

// A school's list runs to thousands of charts: `onLeading` may see the
// newest records while the rest still arrive, each time all read so far.
// The rows are always taken as they arrive: the bridge then reads a long
// answer in slices the page's frames come between, where a whole answer is
// parsed in one long task.
export function listRecords(
  classId?: number,
  onLeading?: (records: SeatingRecord[]) => void,
): Promise<Result<SeatingRecord[]>> {
  return guarded('查询排座记录失败', { classId }, async (db) => {
    const read: SeatingRecord[] = []
    // A row of the wrong shape stops the early reading; the whole answer below reports it.
    let readable = true
    const onRows = (rows: RowObject[]) => {
      if (!readable) return
      try {
        for (const row of rows) read.push(toRecord(row))
      } catch {
        readable = false
        return
      }
      onLeading?.(read.slice())
    }
    const rows =
      classId === undefined
        ? await db.select(`SELECT ${recordColumns} FROM seating_records ORDER BY created_at DESC`, [], onRows)
        : await db.select(
            `SELECT ${recordColumns} FROM seating_records WHERE class_id = $1 ORDER BY created_at DESC`,
            [classId],
            onRows,
          )
    const done = readable ? read : []
    for (let i = done.length; i < rows.length; i++) done.push(toRecord(rows[i]))
    return okResult(done)
  })
}

export function getRecord(id: number): Promise<Result<SeatingRecord>> {
  return guarded('查询排座记录失败', { id }, async (db) => {
    const rows = await db.select(`SELECT ${recordColumns} FROM seating_records WHERE id = $1`, [id])
    if (rows.length === 0) return errResult(notFoundError('排座记录不存在'))
    return okResult(toRecord(rows[0]))
  })
}

export function createRecord(classId: number, input: RecordInput): Promise<Result<SeatingRecord>> {
  const name = input.name ?? defaultRecordName()
  return guarded('保存排座记录失败', { classId }, async (db) => {
    await db.execute('INSERT INTO seating_records (class_id, name, rules_snapshot, seats) VALUES ($1, $2, $3, $4)', [
      classId,
      name,
      input.rulesSnapshot,
      input.seats,
    ])
    return readBackInserted(db, `SELECT ${recordColumns} FROM seating_records`, toRecord, '保存排座记录后读取失败')
  })
}

export function deleteRecord(id: number): Promise<Result<void>> {
  return guarded('删除排座记录失败', { id }, async (db) => {
    await db.execute('DELETE FROM seating_records WHERE id = $1', [id])
    return okResult()
  })
}

export async function updateRecord(id: number, change: RecordChange): Promise<Result<SeatingRecord>> {
  const found = await getRecord(id)
  if (!found.ok) return found
  const written = await guarded<void>('更新排座记录失败', { id }, async (db) => {
    await db.execute(updateRecordSql, [change.seats, change.rulesSnapshot, id])
    return okResult()
  })
  if (!written.ok) return written
  return getRecord(id)
}
