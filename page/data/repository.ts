// The convention every repository follows: one guarded block per operation,
// a database failure logged and answered with the operation's fixed text, and
// duplicates recognised by SQLite's words. A transaction runs inside the
// guarded block (`inTransaction`, `transaction.ts`).

import type { DatabaseHandle, RowObject } from '../platform/database'
import { failureText } from '../platform/failureText'
import { withDatabase } from './db'
import { logger } from './logger'
import { dbError, errResult, okResult, type Result } from './result'

type LogContext = Record<string, unknown>

// A host failure arrives as a text (or an Error thrown on the way); nothing
// else is read for SQLite's words.
export function isDuplicate(failure: unknown): boolean {
  if (typeof failure !== 'string' && !(failure instanceof Error)) return false
  return failureText(failure).includes('UNIQUE constraint failed')
}

export async function guarded<T>(
  text: string,
  context: LogContext | undefined,
  work: (db: DatabaseHandle) => Promise<Result<T>>,
): Promise<Result<T>> {
  try {
    return await withDatabase(work)
  } catch (failure) {
    logger.error(text, failure, context)
    return errResult(dbError(text))
  }
}

// Statements of several lines go with line feeds and an indent before the
// continuation lines.
export function sqlLines(...lines: string[]): string {
  return lines.map((line, index) => (index === 0 ? line : `  ${line}`)).join('\n')
}

// An insert's new row, read back on the same connection; no row answers the
// operation's "…后读取失败" text.
export async function readBackInserted<T>(
  db: DatabaseHandle,
  select: string,
  toRecord: (row: RowObject) => T,
  missingText: string,
): Promise<Result<T>> {
  const rows = await db.select(`${select} WHERE id = last_insert_rowid()`)
  if (rows.length === 0) return errResult(dbError(missingText))
  return okResult(toRecord(rows[0]))
}
