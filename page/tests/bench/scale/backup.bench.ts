// A backup of the school-sized database onto the backup it made before (the
// second backup to the proposed name), while a second instance of the program
// keeps writing to the same seating.db. Prints each round's time beside the
// target and whether every copy was whole; checks none of it.
import { readFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { afterAll, beforeAll, it } from 'vitest'
import { classInsert } from '../../testing/hostSql'
import { startTestHost, type RunningTestHost } from '../../testing/testHost'
import { scaleFixture } from './fixture'

const rounds = Number(process.env.QUILLANE_SCALE_ROUNDS ?? 5)
const targetMs = 1000
const database = 'sqlite:seating.db'

async function call(host: RunningTestHost, command: string, body: object): Promise<unknown> {
  const answer = await fetch(`${host.origin}/ipc/${encodeURIComponent(command)}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'Quillane-Invoke-Key': host.key },
    body: JSON.stringify(body),
  })
  const value: unknown = await answer.json()
  if (answer.status !== 200) throw new Error(`${command} failed: ${JSON.stringify(value)}`)
  return value
}

// The destination chosen in the save dialog, as the settings page has it.
async function chooseInSaveDialog(host: RunningTestHost, path: string): Promise<void> {
  const answer = await fetch(`${host.origin}/__test/dialogs`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'Quillane-Invoke-Key': host.key },
    body: JSON.stringify({ save: [path] }),
  })
  if (!answer.ok) throw new Error(`scripting the dialog failed: ${answer.status}`)
  await call(host, 'plugin:dialog|save', { options: {} })
}

// Whole: SQLite finds nothing wrong in it, it holds every class, and its
// header asks for no log (so a medium that cannot be written reads it).
async function isWhole(host: RunningTestHost, path: string, classes: number): Promise<boolean> {
  const copy = `sqlite:${path}?mode=ro`
  await call(host, 'plugin:sql|load', { db: copy })
  try {
    const check = (await call(host, 'plugin:sql|select', { db: copy, query: 'PRAGMA integrity_check', values: [] })) as unknown[]
    const counted = (await call(host, 'plugin:sql|select', {
      db: copy,
      query: 'SELECT COUNT(*) AS cnt FROM classes',
      values: [],
    })) as { cnt: number }[]
    const noLogMark = readFileSync(path).subarray(18, 20).equals(Buffer.from([1, 1]))
    return JSON.stringify(check) === '[{"integrity_check":"ok"}]' && counted[0].cnt >= classes && noLogMark
  } finally {
    await call(host, 'plugin:sql|close', { db: copy })
  }
}

let first: RunningTestHost
let second: RunningTestHost
let classes = 0

beforeAll(async () => {
  const fixture = await scaleFixture()
  classes = fixture.classes
  first = await startTestHost({ database: fixture.database })
  second = await startTestHost({ dataFolder: first.dataFolder })
  for (const host of [first, second]) await call(host, 'plugin:sql|load', { db: database })
})
afterAll(async () => {
  await second?.stop()
  await first?.stop()
})

it('a backup of a school onto an existing file beside a second instance writing', async () => {
  const dest = join(dirname(first.dataFolder), 'Quillane备份.db')
  await chooseInSaveDialog(first, dest)
  await call(first, 'plugin:sql|backup', { db: database, path: dest })

  let writing = true
  let writes = 0
  const writer = (async () => {
    for (let i = 0; writing; i++) {
      await call(second, 'plugin:sql|execute', { db: database, ...classInsert({ name: `第二个实例的班${i}`, cols: 10 }) })
      writes += 1
    }
  })()

  const times: number[] = []
  let whole = 0
  try {
    for (let round = 0; round < rounds; round++) {
      const started = performance.now()
      await call(first, 'plugin:sql|backup', { db: database, path: dest })
      times.push(performance.now() - started)
      if (await isWhole(first, dest, classes)) whole += 1
    }
  } finally {
    writing = false
    await writer
  }

  const sorted = [...times].sort((a, b) => a - b)
  const median = sorted[Math.floor(sorted.length / 2)]
  const worst = sorted[sorted.length - 1]
  const verdict = (ok: boolean) => (ok ? 'met' : 'NOT met')
  console.log(
    [
      `backup of the school-sized database over an existing file, a second instance writing (${rounds} rounds)`,
      `  median ${median.toFixed(0)} ms, slowest ${worst.toFixed(0)} ms (target < ${targetMs} ms: ${verdict(worst < targetMs)})`,
      `  whole: ${whole} of ${rounds} (target: every one: ${verdict(whole === rounds)})`,
      `  the second instance wrote ${writes} rows meanwhile`,
    ].join('\n'),
  )
})
