// A seating.db whose ledger the program's migrations refuse, such as a newer
// program's: every load of the run answers the refusal, and the file stays
// exactly as it was, whatever the teacher clicks.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, afterEach, describe, expect, it } from 'vitest'
import { createClass, listClasses } from '../../data/classRepository'
import { closeDb } from '../../data/db'
import { classInsert } from '../testing/hostSql'
import { startTestHostSession, type TestHostSession } from './testing/testHostSession'

const scratch = mkdtempSync(join(tmpdir(), 'quillane-refused-'))
afterAll(() => rmSync(scratch, { recursive: true, force: true }))

const db = 'sqlite:seating.db'
let host: TestHostSession | undefined

afterEach(async () => {
  await closeDb()
  await host?.stop()
  host = undefined
})

// A migrated file with one class, its ledger then bent by `bend`.
async function preparedFolder(name: string, bend: string): Promise<string> {
  const folder = join(scratch, name, 'com.quillane.app')
  const maker = await startTestHostSession({ dataFolder: folder })
  try {
    const invoke = (command: string, args: Record<string, unknown>) =>
      maker.transport.invoke(`plugin:sql|${command}`, args, {})
    await invoke('load', { db })
    await invoke('execute', { db, ...classInsert({ name: '一班', rows: 6, cols: 8 }) })
    await invoke('execute', { db, query: bend, values: [] })
    await invoke('close', {})
  } finally {
    await maker.stop()
  }
  return folder
}

describe('a file the migrations refuse', () => {
  it.each([
    {
      cause: 'a newer version in the ledger',
      bend:
        'INSERT INTO _quillane_migrations (version, description, success, checksum, execution_time) ' +
        "VALUES (3, 'later', TRUE, x'00', 0)",
      refusal: 'migration 3 was previously applied but is missing in the resolved migrations',
    },
    {
      cause: 'a changed checksum',
      bend: "UPDATE _quillane_migrations SET checksum = x'00' WHERE version = 1",
      refusal: 'migration 1 was previously applied but has been modified',
    },
    {
      cause: 'a row that did not succeed',
      bend: 'UPDATE _quillane_migrations SET success = FALSE WHERE version = 2',
      refusal: 'migration 2 is partially applied; fix and remove row from `_quillane_migrations` table',
    },
  ])('is refused at every load of the run, and never written: $cause', async ({ cause, bend, refusal }) => {
    const folder = await preparedFolder(cause.replaceAll(' ', '-'), bend)
    const file = join(folder, 'seating.db')
    const before = readFileSync(file)
    host = await startTestHostSession({ dataFolder: folder })

    // The home page, then again after 记录 → 首页: each is a load of its own.
    expect(await listClasses()).toEqual({ ok: false, error: { kind: 'db', message: '查询班级列表失败' } })
    expect(await listClasses()).toEqual({ ok: false, error: { kind: 'db', message: '查询班级列表失败' } })
    expect(await createClass({ name: '新班', rowCount: 6, colCount: 8, layoutMode: 'grid' })).toEqual({
      ok: false,
      error: { kind: 'db', message: '创建班级失败' },
    })
    await expect(host.transport.invoke('plugin:sql|load', { db }, {})).rejects.toBe(refusal)
    await expect(
      host.transport.invoke('plugin:sql|execute', { db, query: 'DELETE FROM classes', values: [] }, {}),
    ).rejects.toBe(`database ${db} not loaded`)

    await host.stop()
    host = undefined
    expect(readFileSync(file).equals(before)).toBe(true)
  })
})
