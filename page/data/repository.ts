// The convention every repository follows: one guarded block per operation,
// a database failure logged and answered with the operation's fixed text,
// duplicates recognised by SQLite's words, and one way to run a transaction.

import type { DatabaseHandle, RowObject } from '../platform/database'
import { failureText } from '../platform/failureText'
import { asTheTransaction, withDatabase } from './db'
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

// Runs `work` between "BEGIN" and "COMMIT". The host runs a database's
// statements on one connection in the order sent, so everything `work` sends
// meanwhile is inside, and the other operations' statements wait until the
// transaction has ended (`asTheTransaction`). When the work or the commit
// fails, "ROLLBACK" is sent and the failure goes on to the caller; a failing
// rollback is only logged with `rollback.log`, since the caller answers the
// failure that caused it. A failing "BEGIN" goes to the caller with no
// rollback sent.
export function inTransaction<T>(
  db: DatabaseHandle,
  work: () => Promise<T>,
  rollback: { log: string; context?: LogContext },
): Promise<T> {
  return asTheTransaction(db, () => transaction(db, work, rollback))
}

async function transaction<T>(
  db: DatabaseHandle,
  work: () => Promise<T>,
  rollback: { log: string; context?: LogContext },
): Promise<T> {
  await db.execute('BEGIN')
  try {
    const value = await work()
    await db.execute('COMMIT')
    return value
  } catch (failure) {
    try {
      await db.execute('ROLLBACK')
    } catch (rollbackFailure) {
      logger.error(rollback.log, rollbackFailure, rollback.context)
    }
    throw failure
  }
}
