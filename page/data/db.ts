// The page's one database handle. Repositories reach it through
// `withDatabase`, which also keeps their statements away from a restore while
// it writes a backup into the database.

import { DatabaseHandle } from '../platform/database'
import { logger } from './logger'
import { ownedHandle } from './transaction'

export const dbFileName = 'seating.db'
export const dbConnectionString = `sqlite:${dbFileName}`

let dbHandle: DatabaseHandle | undefined
let pendingLoad: Promise<DatabaseHandle> | undefined

// Two screens asking at once share one load: a second load would replace the
// host's connection under statements the first caller is still sending.
function openDb(): Promise<DatabaseHandle> {
  if (dbHandle) return Promise.resolve(dbHandle)
  if (!pendingLoad) {
    pendingLoad = (async () => {
      try {
        const handle = await DatabaseHandle.load(dbConnectionString)
        dbHandle = handle
        await handle.execute('PRAGMA foreign_keys = ON')
        return handle
      } catch (failure) {
        logger.error('数据库连接失败', failure)
        throw failure
      } finally {
        pendingLoad = undefined
      }
    })()
  }
  return pendingLoad
}

// --- keeping statements and a restore apart ---------------------------------

let activeUsers = 0
let fileWork: Promise<void> | undefined
let drained: (() => void) | undefined

export async function getDb(): Promise<DatabaseHandle> {
  while (fileWork) await fileWork
  return openDb()
}

// Runs one repository operation's database work; a restore waits for running
// operations to end before it writes the backup in.
export async function withDatabase<T>(work: (db: DatabaseHandle) => Promise<T>): Promise<T> {
  // No await may stand between the last look at `fileWork` and the count.
  while (fileWork) await fileWork
  activeUsers += 1
  try {
    return await work(ownedHandle(await openDb()))
  } finally {
    activeUsers -= 1
    if (activeUsers === 0 && drained) drained()
  }
}

// Runs `work` alone: no repository operation runs meanwhile, and operations
// that start meanwhile wait until it has ended. File works run one at a time.
export async function exclusiveFileWork<T>(work: () => Promise<T>): Promise<T> {
  while (fileWork) await fileWork
  let release!: () => void
  fileWork = new Promise<void>((resolve) => (release = resolve))
  try {
    if (activeUsers > 0) await new Promise<void>((resolve) => (drained = resolve))
    drained = undefined
    return await work()
  } finally {
    fileWork = undefined
    release()
  }
}

export async function closeDb(): Promise<void> {
  const handle = dbHandle
  if (!handle) return
  try {
    await handle.close()
  } catch (failure) {
    logger.error('关闭数据库连接失败', failure)
  } finally {
    dbHandle = undefined
  }
}

export async function reopenDb(): Promise<void> {
  try {
    await openDb()
  } catch (failure) {
    logger.error('重新打开数据库失败', failure)
    throw failure
  }
}

// The handle as kept now, without loading; for backup and restore.
export function currentDbHandle(): DatabaseHandle | undefined {
  return dbHandle
}
