// Backup and restore of the whole database file.
//
// The file on disk is only complete once SQLite has written its log back into
// it. SQLite does that silently when the last connection closes, and silently
// fails to on a full disk, leaving the log beside a stale main file. So before
// a copy is taken, and before a restore writes over the file, the log is
// written back explicitly and the answer checked: a stale copy is never
// reported as a backup, and a new file is never put beside an old log.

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

// The host reads %-escapes and a "?" in a connection string, so both are
// escaped to keep a picked path naming exactly the picked file.
export function checkConnectionString(path: string): string {
  return `sqlite:${path.replaceAll('%', '%25').replaceAll('?', '%3F')}?mode=ro`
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

export async function validateBackupFile(srcPath: string): Promise<Result<void>> {
  const connection = checkConnectionString(srcPath)
  let check: DatabaseHandle | undefined
  let answer: Result<void>
  try {
    check = await DatabaseHandle.load(connection)
    const rows = await check.select("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'classes'")
    if (rows.length === 0) throw 'no table classes'
    answer = okResult()
  } catch (failure) {
    logger.error('还原校验失败：不是有效的备份文件', failure, { srcPath })
    answer = errResult(dbError(notABackup))
  }
  if (check) {
    try {
      await check.close(connection)
    } catch (failure) {
      logger.error('关闭校验连接失败', failure)
    }
  }
  return answer
}

async function restore(srcPath: string): Promise<Result<void>> {
  const valid = await validateBackupFile(srcPath)
  if (!valid.ok) return valid
  return withDatabaseClosed(
    async () => writeFile(dbFileName, await readFile(srcPath), { baseDir: BaseDirectory.AppData }),
    '还原覆盖数据库文件失败',
    { srcPath },
    restoreFailed,
  )
}

export function restoreDatabase(srcPath: string): Promise<Result<void>> {
  return oneAtATime(() => answered(() => restore(srcPath), '还原流程异常', restoreBroke))
}
