import { copyFileSync, mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, describe, expect, it } from 'vitest'
import { backupDatabase, restoreDatabase } from '../../data/backup'
import { listClasses } from '../../data/classRepository'
import { getDb } from '../../data/db'
import { createExclusion, listExclusions } from '../../data/exclusionRepository'
import { createRecord, listRecords } from '../../data/recordRepository'
import { getRuleConfig, saveRuleConfig } from '../../data/ruleConfigRepository'
import { listStudents } from '../../data/studentRepository'
import { DatabaseHandle } from '../../platform/database'
import { addStudents, makeClass, unwrap } from './testing/fixtures'
import { useTestHost } from './testing/testHostSession'

const host = useTestHost()
const scratch = mkdtempSync(join(tmpdir(), 'quillane-backup-'))
// A folder name that SQL and the host's connection strings could both misread.
const oddFolder = join(scratch, "it's 50%25 off")
afterAll(() => rmSync(scratch, { recursive: true, force: true }))

// The host reads %-escapes and a "?" in a connection string, so both are
// escaped to keep the path naming exactly the file written.
function readOnlyConnectionString(path: string): string {
  return `sqlite:${path.replaceAll('%', '%25').replaceAll('?', '%3F')}?mode=ro`
}

async function classNamesIn(path: string): Promise<string[]> {
  const connection = readOnlyConnectionString(path)
  const db = await DatabaseHandle.load(connection)
  try {
    const rows = await db.select('SELECT name FROM classes ORDER BY id')
    return rows.map((row) => row.name as string)
  } finally {
    await db.close(connection)
  }
}

async function everything() {
  const classes = unwrap(await listClasses())
  const perClass = []
  for (const item of classes) {
    perClass.push({
      students: unwrap(await listStudents(item.id)),
      exclusions: unwrap(await listExclusions(item.id)),
      rules: unwrap(await getRuleConfig(item.id)),
    })
  }
  return { classes, perClass, records: unwrap(await listRecords()) }
}

const sentSince = (mark: number) => host.transport.commands().slice(mark)

describe('backup', () => {
  it.each([
    { case: 'a new file', held: undefined },
    { case: 'an existing file', held: 'an older backup that is longer than nothing at all' },
  ])('writes $case with one command while the database stays open', async ({ held }) => {
    const room = await makeClass({ name: '备份一班' })
    await addStudents(room.id, 5)
    const dest = join(scratch, held ? 'existing.db' : 'fresh.db')
    if (held) writeFileSync(dest, held)
    await host.allowPath(dest)
    const mark = host.transport.sent.length
    await expect(backupDatabase(dest)).resolves.toEqual({ ok: true, value: undefined })
    expect(sentSince(mark)).toEqual(['plugin:sql|backup'])
    expect(await classNamesIn(dest)).toContain('备份一班')
    expect(unwrap(await listStudents(room.id))).toHaveLength(5)
  })

  it("writes into a folder whose name holds a quote and a percent sign", async () => {
    mkdirSync(oddFolder)
    const dest = join(oddFolder, 'Quillane备份.db')
    await host.allowPath(dest)
    await expect(backupDatabase(dest)).resolves.toEqual({ ok: true, value: undefined })
    expect(await classNamesIn(dest)).toContain('备份一班')
  })

  it('answers its fixed text for a folder that is gone, and the data layer goes on', async () => {
    // Chosen in the save dialog, then the folder went (a stick pulled out).
    const folder = join(scratch, 'stick')
    mkdirSync(folder)
    const dest = join(folder, 'backup.db')
    await host.allowPath(dest)
    rmSync(folder, { recursive: true })
    await expect(backupDatabase(dest)).resolves.toEqual({
      ok: false,
      error: { kind: 'db', message: '备份失败：目标路径不可写或磁盘错误' },
    })
    expect(unwrap(await listClasses()).length).toBeGreaterThan(0)
  })
})

describe('restore', () => {
  it('refuses a text file and an SQLite file without classes, changing nothing', async () => {
    const before = await everything()
    const text = join(scratch, 'notes.db')
    writeFileSync(text, '这不是数据库\n'.repeat(200))
    const foreign = join(scratch, 'foreign.db')
    const other = await DatabaseHandle.load(`sqlite:${foreign}`)
    await other.execute('CREATE TABLE pupils (id INTEGER PRIMARY KEY, name TEXT)')
    await other.execute("INSERT INTO pupils (name) VALUES ('x')")
    await other.close(`sqlite:${foreign}`)

    for (const path of [text, foreign]) {
      await host.pickPath(path)
      await expect(restoreDatabase(path)).resolves.toEqual({
        ok: false,
        error: { kind: 'db', message: '所选文件不是有效的Quillane备份' },
      })
      expect(await everything()).toEqual(before)
    }
  })

  it('replaces every class, student, pair, record and rule with the backup', async () => {
    const kept = await makeClass({ name: '备份里的班' })
    await addStudents(kept.id, 4)
    const [a, b] = unwrap(await listStudents(kept.id))
    unwrap(await createExclusion(kept.id, a.id, b.id))
    unwrap(await createRecord(kept.id, { name: '期中', rulesSnapshot: '{}', seats: '[]' }))
    unwrap(await saveRuleConfig(kept.id, { ...unwrap(await getRuleConfig(kept.id)), sortRule: 'random', isolatedIds: [a.id] }))
    const backedUp = await everything()
    // Quote and percent sign in the folder: both the statement and the
    // check's connection string must name exactly this file.
    const dest = join(oddFolder, 'full.db')
    await host.allowPath(dest)
    unwrap(await backupDatabase(dest))

    const later = await makeClass({ name: '备份后的班' })
    await addStudents(later.id, 2)
    unwrap(await createRecord(kept.id, { name: '之后', rulesSnapshot: '{}', seats: '[]' }))
    expect(await everything()).not.toEqual(backedUp)

    await host.pickPath(dest)
    await expect(restoreDatabase(dest)).resolves.toEqual({ ok: true, value: undefined })
    expect(await everything()).toEqual(backedUp)
  })

  it('refuses a path that no open dialog picked before reading it, in the words of read_file', async () => {
    const before = await everything()
    const unpickedFolder = join(scratch, 'never picked')
    mkdirSync(unpickedFolder)
    const made = join(scratch, 'made.db')
    await host.allowPath(made)
    unwrap(await backupDatabase(made))
    const unpicked = join(unpickedFolder, 'backup.db')
    copyFileSync(made, unpicked)
    const readFileRefusal = (path: string) =>
      host.transport.invoke('plugin:fs|read_file', { path }, {}).then(
        () => 'read',
        (refusal: unknown) => refusal,
      )
    for (const path of ['/etc/passwd', unpicked]) {
      const refusal = await (await getDb()).restore(path).then(
        () => 'restored',
        (failure: unknown) => failure,
      )
      expect(refusal).toBe(`forbidden path: ${path}`)
      expect(refusal).toBe(await readFileRefusal(path))
      expect(await everything()).toEqual(before)
    }
  })
})
