// Backup and restore of the whole database file.
//
// Both are written by SQLite in the host while the database stays open: the
// backup (VACUUM INTO a new file beside the destination, renamed over it in
// one step) only reads the database, and the restore writes into it through
// SQLite's own locks. A second window on the same file goes on undisturbed.

import { currentDbHandle, exclusiveFileWork, getDb, reopenDb } from './db'
import { DatabaseHandle } from '../platform/database'
import { logger } from './logger'
import { dbError, errResult, okResult, type Result } from './result'

const backupFailed = '备份失败：目标路径不可写或磁盘错误'
const backupUnread = '备份失败：无法读取当前数据，请重试'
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
// (the database not opening) is logged with `failureLog` and answered with
// `failureText`.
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

async function reopenAndGet(): Promise<DatabaseHandle> {
  await reopenDb()
  return currentDbHandle()!
}

// The starts of the host's answers for a backup it could not finish: the
// destination could not be written, or the database could not be read.
const notWrittenAnswer = 'the backup could not be written: '
const notReadAnswer = 'the database could not be read for the backup: '

async function backUp(destPath: string): Promise<Result<void>> {
  const db = await getDb()
  try {
    await db.backup(destPath)
    return okResult()
  } catch (failure) {
    logger.error('备份失败', failure, { destPath })
    if (typeof failure === 'string' && failure.startsWith(notWrittenAnswer)) return errResult(dbError(backupFailed))
    if (typeof failure === 'string' && failure.startsWith(notReadAnswer)) return errResult(dbError(backupUnread))
    return errResult(dbError(backupBroke))
  }
}

export function backupDatabase(destPath: string): Promise<Result<void>> {
  return oneAtATime(() => answered(() => backUp(destPath), '备份流程异常', backupBroke))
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
