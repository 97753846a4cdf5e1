// The page-side SQL wrapper: a loaded database and its operations.
// It only forwards to the host's SQL commands; checks live in the data layer.

import { invokeHost } from './invoke'

export type SqlValue = string | number | null

export interface ExecuteResult {
  lastInsertId: number
  rowsAffected: number
}

export type RowObject = Record<string, unknown>

export class DatabaseHandle {
  private constructor(readonly path: string) {}

  static async load(db: string): Promise<DatabaseHandle> {
    const path = await invokeHost<unknown>('plugin:sql|load', { db })
    if (typeof path !== 'string') throw `unexpected answer of plugin:sql|load: ${JSON.stringify(path)}`
    return new DatabaseHandle(path)
  }

  async execute(query: string, values: SqlValue[] = []): Promise<ExecuteResult> {
    const answer = await invokeHost<unknown>('plugin:sql|execute', { db: this.path, query, values })
    if (!Array.isArray(answer) || typeof answer[0] !== 'number' || typeof answer[1] !== 'number') {
      throw `unexpected answer of plugin:sql|execute: ${JSON.stringify(answer)}`
    }
    return { lastInsertId: answer[1], rowsAffected: answer[0] }
  }

  // onRows may see the leading rows of a long answer before it resolves with them all.
  async select<T extends RowObject = RowObject>(
    query: string,
    values: SqlValue[] = [],
    onRows?: (rows: T[]) => void,
  ): Promise<T[]> {
    const answer = await invokeHost<unknown>(
      'plugin:sql|select',
      { db: this.path, query, values },
      onRows ? { onItems: (items) => onRows(items as T[]) } : {},
    )
    if (!Array.isArray(answer)) {
      throw `unexpected answer of plugin:sql|select: ${JSON.stringify(answer)}`
    }
    return answer as T[]
  }

  // Writes a whole copy of this database over the file at `destination`
  // (chosen in the save dialog) in one step; the database stays open.
  async backup(destination: string): Promise<void> {
    await invokeHost<unknown>('plugin:sql|backup', { db: this.path, path: destination })
  }

  // Writes the backup file at `source` (picked in the open dialog) into this database through SQLite, so
  // every connection to it, in this window or another, sees whole data.
  async restore(source: string): Promise<void> {
    await invokeHost<unknown>('plugin:sql|restore', { db: this.path, path: source })
  }

  // Without an argument the host closes every loaded database, this one included.
  async close(db?: string): Promise<boolean> {
    return invokeHost<boolean>('plugin:sql|close', db === undefined ? {} : { db })
  }
}
