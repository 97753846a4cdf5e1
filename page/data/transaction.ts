// One transaction at a time on the shared connection.
//
// Every operation's statements go down the one connection, so a statement
// another operation sends while a transaction is open would run inside it.
// Each operation gets the handle under its own owner (`ownedHandle`, made by
// `withDatabase`); while one operation's transaction is open, the statements
// of the others wait until it has ended.

import type { DatabaseHandle } from '../platform/database'
import { logger } from './logger'

const ownerOf = new WeakMap<DatabaseHandle, object>()
let open: { owner: object; ended: Promise<void> } | undefined

async function whileOthersTransact(owner: object): Promise<void> {
  while (open && open.owner !== owner) await open.ended
}

/** The handle as one operation sees it: its statements wait while another operation's transaction is open. */
export function ownedHandle(handle: DatabaseHandle): DatabaseHandle {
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
 * Runs `work` between "BEGIN" and "COMMIT" as the one transaction of the
 * page: it waits for one open already, and the other operations' statements
 * wait for it. The host runs a database's statements on one connection in the
 * order sent, so everything `work` sends meanwhile is inside. When the work or
 * the commit fails, "ROLLBACK" is sent and the failure goes on to the caller
 * (within `guarded`, which answers it); a failing rollback is only logged with
 * `rollback.log`, since the caller answers the failure that caused it. A
 * failing "BEGIN" goes to the caller with no rollback sent.
 */
export async function inTransaction<T>(
  db: DatabaseHandle,
  work: () => Promise<T>,
  rollback: { log: string; context?: Record<string, unknown> },
): Promise<T> {
  const owner = ownerOf.get(db) ?? db
  while (open) await open.ended
  let end!: () => void
  open = { owner, ended: new Promise<void>((resolve) => (end = resolve)) }
  try {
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
  } finally {
    open = undefined
    end()
  }
}
