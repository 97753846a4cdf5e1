// Backup and restore of the whole database file.
//
// A backup is written by SQLite (VACUUM INTO) and a restore is written into
// the open database by the host, both through SQLite's own locks. Only the
// fallback copy of a backup reads the file itself. The file on disk is only
// complete once SQLite has written its log back into it, which it does
// silently when the last connection closes and silently fails to on a full
// disk; so before that copy the log is written back explicitly and the answer
// checked: a stale copy is never reported as a backup.

import { DatabaseHandle } from '../platform/database'
import { BaseDirectory, readFile, writeFile } from '../platform/fs'
import { closeDb, currentDbHandle, dbFileName, exclusiveFileWork, getDb, reopenDb } from './db'
import { logger } from './logger'
import { dbError, errResult, okResult, type Result } from './result'

const backupFailed = '备份失败：目标路径不可写或磁盘错误'
const notABackup = '所选文件不是有效的Quillane备份'
const restoreFailed = '还原失败：无法写入应用数据目录'
const backupBroke = '备份失败，请重试'
const restoreBroke = '还原失败，请重试'

// Backup and restore run one after the other, never interleaved.
let operations: Promise<unknown> = Promise.resolve()
function oneAtATime<T>(operation: () => Promise<T>): Promise<T> {
  const next = operations.then(operation, operation)
  operations = next.catch(() => undefined)
  return next
}

// Backup and restore answer a Result whatever happens. What is left to throw
// once the copy itself has been answered (the database not opening again
// after it) is logged with `failureLog` and answered with `failureText`.
async function answered(
  operation: () => Promise<Result<void>>,
  failureLog: string,
  failureText: string,
): Promise<Result<void>> {
  try {
    return await operation()
  } catch (failure) {
    logger.error(failureLog, failure)
    return errResult(dbError(failureText))
  }
}

export function vacuumIntoStatement(destPath: string): string {
  return `VACUUM INTO '${destPath.replaceAll("'", "''")}'`
}

// Writes the log back into the database file and empties it; rejects unless
// every page of the log reached the file.
async function writeLogBack(): Promise<void> {
  const handle = currentDbHandle() ?? (await reopenAndGet())
  const rows = await handle.select('PRAGMA wal_checkpoint(TRUNCATE)')
  const row = rows[0] ?? {}
  if (row.busy !== 0 || row.log !== row.checkpointed) {
    throw `the log was not written back into ${dbFileName}: ${JSON.stringify(row)}`
  }
}

async function reopenAndGet(): Promise<DatabaseHandle> {
  await reopenDb()
  return currentDbHandle()!
}

async function backUp(destPath: string): Promise<Result<void>> {
  try {
    const db = await getDb()
    await db.execute(vacuumIntoStatement(destPath))
    return okResult()
  } catch (failure) {
    logger.error('VACUUM INTO 备份失败，降级为文件复制', failure, { destPath })
    return copyDatabaseFile(destPath)
  }
}

export function backupDatabase(destPath: string): Promise<Result<void>> {
  return oneAtATime(() => answered(() => backUp(destPath), '备份流程异常', backupBroke))
}

// Runs a file copy with every connection closed and the log written back
// first; the database is opened again before the answer, whatever happened.
function withDatabaseClosed(
  copy: () => Promise<void>,
  failureLog: string,
  context: Record<string, unknown>,
  failureText: string,
): Promise<Result<void>> {
  return exclusiveFileWork(async () => {
    let answer: Result<void>
    try {
      await writeLogBack()
      await closeDb()
      await copy()
      answer = okResult()
    } catch (failure) {
      logger.error(failureLog, failure, context)
      answer = errResult(dbError(failureText))
    }
    await reopenDb()
    return answer
  })
}

export function copyDatabaseFile(destPath: string): Promise<Result<void>> {
  return withDatabaseClosed(
    async () => writeFile(destPath, await readFile(dbFileName, { baseDir: BaseDirectory.AppData })),
    '文件复制备份失败',
    { destPath },
    backupFailed,
  )
}

// The start of the host's answer for a file that is no backup of the database.
const notABackupAnswer = 'not a backup of this database: '

// The host checks the file against every schema version the program has
// written, brings an older one up to date, and writes it into the open
// database in one transaction: a second window on the same file sees the old
// data or the restored data, never a file replaced under it.
function restore(srcPath: string): Promise<Result<void>> {
  return exclusiveFileWork(async () => {
    try {
      const db = currentDbHandle() ?? (await reopenAndGet())
      await db.restore(srcPath)
      return okResult()
    } catch (failure) {
      if (typeof failure === 'string' && failure.startsWith(notABackupAnswer)) {
        logger.error('还原校验失败：不是有效的备份文件', failure, { srcPath })
        return errResult(dbError(notABackup))
      }
      logger.error('还原覆盖数据库文件失败', failure, { srcPath })
      return errResult(dbError(restoreFailed))
    }
  })
}

export function restoreDatabase(srcPath: string): Promise<Result<void>> {
  return oneAtATime(() => answered(() => restore(srcPath), '还原流程异常', restoreBroke))
}
