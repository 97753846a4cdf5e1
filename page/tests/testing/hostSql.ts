// Puts rows into the test host's database through its own command endpoint,
// as the page would, so a test can start from saved data.
import type { LayoutMode, PodiumSide } from '../../data/types'
import { testCallHeaders, type RunningTestHost } from './testHost'

const database = 'sqlite:seating.db'

async function call(host: RunningTestHost, command: string, body: object): Promise<unknown> {
  const answer = await fetch(`${host.origin}/ipc/${encodeURIComponent(command)}`, {
    method: 'POST',
    headers: testCallHeaders(host),
    body: JSON.stringify(body),
  })
  const value: unknown = await answer.json()
  if (answer.status !== 200) throw new Error(`${command} failed: ${JSON.stringify(value)}`)
  return value
}

// Opens (and on the first load creates and migrates) the program's database.
export async function loadDatabase(host: RunningTestHost): Promise<void> {
  await call(host, 'plugin:sql|load', { db: database })
}

// Runs one statement; answers the id of the inserted row.
export async function execute(host: RunningTestHost, query: string, values: unknown[]): Promise<number> {
  const answer = (await call(host, 'plugin:sql|execute', { db: database, query, values })) as [number, number]
  return answer[1]
}

// Reads rows as the page would see them.
export async function select<T = Record<string, unknown>>(host: RunningTestHost, query: string, values: unknown[] = []): Promise<T[]> {
  return (await call(host, 'plugin:sql|select', { db: database, query, values })) as T[]
}

// Closes the database, so its file holds every write and can be copied.
export async function closeDatabase(host: RunningTestHost): Promise<void> {
  await call(host, 'plugin:sql|close', { db: database })
}

/** A class row a test starts from; the room is 7 by 8, a grid with the podium on top, unless given. */
export interface SeededClass {
  name: string
  rows?: number
  cols?: number
  layoutMode?: LayoutMode
  podiumSide?: PodiumSide
}

/** The insert of one class row with its values, for whichever way a test sends SQL. */
export function classInsert({ name, rows = 7, cols = 8, layoutMode = 'grid', podiumSide = 'top' }: SeededClass) {
  return {
    query: 'INSERT INTO classes (name, row_count, col_count, layout_mode, podium_side) VALUES ($1, $2, $3, $4, $5)',
    values: [name, rows, cols, layoutMode, podiumSide],
  }
}

// Puts one class row into the test host's database; answers its id.
export async function addClass(host: RunningTestHost, seeded: SeededClass): Promise<number> {
  const { query, values } = classInsert(seeded)
  return execute(host, query, values)
}
