// A backup and a restore while a second window (another process) has the same
// seating.db open and goes on writing to it: every file must stay whole.
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { backupDatabase, restoreDatabase } from '../../data/backup'
import { listClasses } from '../../data/classRepository'
import { makeClass, unwrap } from './testing/fixtures'
import { DatabaseHandle } from '../../platform/database'
import { classInsert } from '../testing/hostSql'
import { startTestHostSession, useTestHost, type TestHostSession } from './testing/testHostSession'

const host = useTestHost()
let second: TestHostSession

beforeAll(async () => {
  await listClasses() // the first window loads and migrates the file
  second = await startTestHostSession({ dataFolder: host.dataFolder })
  // The second start made the bridge its own; the page's calls stay with the first window.
  globalThis.__QUILLANE_IPC__ = host.transport
  await secondSql('plugin:sql|load', {})
})
afterAll(async () => {
  await second?.stop()
})

function secondSql(command: string, args: Record<string, unknown>) {
  return second.transport.invoke(command, { db: 'sqlite:seating.db', ...args }, {})
}

const insertClass = (name: string) => secondSql('plugin:sql|execute', classInsert({ name, rows: 6, cols: 8 }))

describe('a restore beside a second window that keeps writing', () => {
  it('leaves one whole database that both windows read alike', async () => {
    const kept = await makeClass({ name: '备份里的班' })
    const dest = join(host.dataFolder, '..', 'backup.db')
    await host.allowPath(dest)
    unwrap(await backupDatabase(dest))
    for (let i = 0; i < 20; i++) await insertClass(`第二个窗口的班${i}`)

    // The second window writes all through the restore.
    let writing = true
    const failures: unknown[] = []
    const writer = (async () => {
      for (let i = 0; writing; i++) await insertClass(`还原时写的班${i}`).catch((failure) => failures.push(failure))
    })()
    await host.pickPath(dest)
    const restored = await restoreDatabase(dest)
    writing = false
    await writer
    expect(restored).toEqual({ ok: true, value: undefined })
    expect(failures).toEqual([])

    for (let i = 0; i < 40; i++) {
      await secondSql('plugin:sql|execute', {
        query: "INSERT INTO students (class_id, student_no, name, gender) VALUES ($1, $2, '学生', 'male')",
        values: [kept.id, String(i)],
      })
    }
    for (const transport of [host.transport, second.transport]) {
      const check = (query: string) => transport.invoke('plugin:sql|select', { db: 'sqlite:seating.db', query, values: [] }, {})
      expect(await check('PRAGMA integrity_check')).toEqual([{ integrity_check: 'ok' }])
      expect(await check('SELECT COUNT(*) AS cnt FROM students')).toEqual([{ cnt: 40 }])
    }
    const names = unwrap(await listClasses()).map((item) => item.name)
    expect(names).toContain('备份里的班')
    expect(names.filter((name) => name.startsWith('第二个窗口的班'))).toEqual([])
  })
})

describe('a backup beside a second window that keeps writing', () => {
  it('writes over the last backup a whole file without the log mark, with the database open', async () => {
    const dest = join(host.dataFolder, '..', 'Quillane备份.db')
    await host.allowPath(dest)
    unwrap(await backupDatabase(dest)) // the second backup to the proposed name replaces this one
    await makeClass({ name: '第二次备份前的班' })

    let writing = true
    const failures: unknown[] = []
    let written = 0
    const writer = (async () => {
      for (let i = 0; writing; i++) {
        await insertClass(`备份时写的班${i}`).then(() => (written += 1), (failure) => failures.push(failure))
      }
    })()
    while (written < 5) await new Promise((resolve) => setImmediate(resolve))
    const answer = await backupDatabase(dest)
    writing = false
    await writer
    expect(answer).toEqual({ ok: true, value: undefined })
    expect(failures).toEqual([])

    expect(readFileSync(dest).subarray(18, 20)).toEqual(Buffer.from([1, 1]))
    const copy = await DatabaseHandle.load(`sqlite:${dest}?mode=ro`)
    try {
      expect(await copy.select('PRAGMA integrity_check')).toEqual([{ integrity_check: 'ok' }])
      const names = (await copy.select('SELECT name FROM classes')).map((row) => row.name)
      expect(names).toContain('第二次备份前的班')
    } finally {
      await copy.close(`sqlite:${dest}?mode=ro`)
    }
  })
})
