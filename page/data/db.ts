// The page's one database handle. Repositories reach it through
// `withDatabase`, which also keeps their statements away from a restore while
// it writes a backup into the database.

import { DatabaseHandle } from '../platform/database'
import { logger } from './logger'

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
    return await work(operationHandle(await openDb()))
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

// --- one transaction at a time on the shared connection --------------------
//
// Every operation's statements go down the one connection, so a statement
// another operation sends while a transaction is open would run inside it.
// Each operation gets the handle under its own owner; while one operation's
// transaction is open, the statements of the others wait until it has ended.

const ownerOf = new WeakMap<DatabaseHandle, object>()
let transaction: { owner: object; ended: Promise<void> } | undefined

async function whileOthersTransact(owner: object): Promise<void> {
  while (transaction && transaction.owner !== owner) await transaction.ended
}

function operationHandle(handle: DatabaseHandle): DatabaseHandle {
  const owner = {}
  const gated = new Proxy(handle, {
    get(target, key) {
      const value: unknown = Reflect.get(target, key)
      if (typeof value !== 'function') return value
      if (key !== 'execute' && key !== 'select') return value.bind(target)
      return async (...args: unknown[]) => {
        await whileOthersTransact(owner)
        return value.apply(target, args)
      }
    },
  })
  ownerOf.set(gated, owner)
  return gated
}

/**
 * Runs `work`, which opens and ends a transaction on `db`, as the one
 * transaction of the page: it waits for one open already, and the other
 * operations' statements wait for it.
 */
export async function asTheTransaction<T>(db: DatabaseHandle, work: () => Promise<T>): Promise<T> {
  const owner = ownerOf.get(db) ?? db
  while (transaction) await transaction.ended
  let end!: () => void
  transaction = { owner, ended: new Promise<void>((resolve) => (end = resolve)) }
  try {
    return await work()
  } finally {
    transaction = undefined
    end()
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
