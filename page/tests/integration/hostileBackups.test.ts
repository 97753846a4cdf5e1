// Backups that pass a look at their tables but hold what the page cannot
// read, or SQL of their own: each is refused in the backup's words with
// nothing changed, or restored into a database the page reads and writes.
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { backupDatabase, restoreDatabase } from '../../data/backup'
import { listClasses } from '../../data/classRepository'
import { listStudents } from '../../data/studentRepository'
import { addStudents, makeClass, rowsOf, unwrap } from './testing/fixtures'
import { bentCopy, dropClause, endlessLedgerTrigger, sqlite3 } from '../testing/hostileBackups'
import { useTestHost } from './testing/testHostSession'

const host = useTestHost()
const scratch = mkdtempSync(join(tmpdir(), 'quillane-hostile-backup-'))
const backup = join(scratch, 'real.db')
afterAll(() => rmSync(scratch, { recursive: true, force: true }))

beforeAll(async () => {
  const kept = await makeClass({ name: '备份里的班', rowCount: 6, colCount: 8 })
  await addStudents(kept.id, 3)
  await host.allowPath(backup)
  unwrap(await backupDatabase(backup))
})

const refused = { ok: false, error: { kind: 'db', message: '所选文件不是有效的Quillane备份' } }

describe('a restore of a bent backup', () => {
  it.each([
    { case: 'a class of 2.5 rows', script: 'UPDATE classes SET row_count = 2.5;' },
    { case: 'a class name stored as a blob', script: 'UPDATE classes SET name = CAST(name AS BLOB);' },
    { case: 'a height that is no number', script: "UPDATE students SET height_cm = 'abc';" },
    {
      case: 'a counter at its maximum',
      script: "UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'classes';",
    },
    {
      case: 'rows that break a CHECK their table lacks',
      script: `${dropClause('classes', 'CHECK (row_count BETWEEN 1 AND 15)')}\nUPDATE classes SET row_count = 20;`,
    },
  ])('refuses $case in the backup words and changes nothing', async ({ script }) => {
    await makeClass({ name: '今天的班' })
    const before = unwrap(await listClasses())
    const path = bentCopy(backup, join(scratch, 'bent.db'), (file) => {
      // Each statement on a connection of its own, so an edited table text is read again.
      for (const statement of script.split(/;\n/)) sqlite3(file, statement)
    })
    await host.pickPath(path)
    await expect(restoreDatabase(path)).resolves.toEqual(refused)
    expect(unwrap(await listClasses())).toEqual(before)
  })

  it.each([
    {
      case: 'a file in UTF-16',
      make: (path: string) => {
        rmSync(path, { force: true })
        sqlite3(path, `PRAGMA encoding = 'UTF-16le';\n${sqlite3(backup, '.dump')}`)
      },
    },
    {
      case: 'a trigger on the ledger that never ends',
      make: (path: string) => bentCopy(backup, path, (file) => sqlite3(file, endlessLedgerTrigger)),
    },
  ])('restores $case into a database the page reads and writes', async ({ make }) => {
    await makeClass({ name: '今天的班' })
    const path = join(scratch, 'restorable.db')
    make(path)
    await host.pickPath(path)
    await expect(restoreDatabase(path)).resolves.toEqual({ ok: true, value: undefined })
    const [restored, ...others] = unwrap(await listClasses())
    expect([restored.name, others]).toEqual(['备份里的班', []])
    expect(unwrap(await listStudents(restored.id))).toHaveLength(3)
    await addStudents(restored.id, 2, 10)
    await makeClass({ name: '之后的班' })
    expect(await rowsOf('PRAGMA integrity_check')).toEqual([{ integrity_check: 'ok' }])
  })
})
