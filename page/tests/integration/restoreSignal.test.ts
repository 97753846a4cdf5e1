// A logout or shutdown while a restore reads a hostile backup: the host ends
// as it always does on SIGTERM, and seating.db is whole, with the old data or
// the restored data.
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, expect, it } from 'vitest'
import { backupDatabase, restoreDatabase } from '../../data/backup'
import { until } from '../testing/program'
import { makeClass, unwrap } from './testing/fixtures'
import { bentCopy, endlessLedgerTrigger, sqlite3 } from '../testing/hostileBackups'
import { startTestHostSession } from './testing/testHostSession'

const scratch = mkdtempSync(join(tmpdir(), 'quillane-restore-signal-'))
afterAll(() => rmSync(scratch, { recursive: true, force: true }))

it('ends on SIGTERM during a restore of a backup with an endless trigger', async () => {
  const dataFolder = join(scratch, 'com.quillane.app')
  const host = await startTestHostSession({ dataFolder })
  await makeClass({ name: '信号前的班' })
  const made = join(scratch, 'made.db')
  await host.allowPath(made)
  unwrap(await backupDatabase(made))
  const hostile = bentCopy(made, join(scratch, 'hostile.db'), (file) => sqlite3(file, endlessLedgerTrigger))
  await makeClass({ name: '备份后的班' })
  await host.pickPath(hostile)

  // Its answer, whatever it is, comes too late for anyone to read it.
  void restoreDatabase(hostile).catch(() => undefined)
  await until('the restore to be sent', () => host.transport.commands().includes('plugin:sql|restore'))
  // A host that ran the trigger never ends, and the test runs out of its time here.
  await host.stop()

  const database = join(dataFolder, 'seating.db')
  expect(sqlite3(database, 'PRAGMA integrity_check;')).toBe('ok\n')
  expect(['信号前的班\n', '信号前的班\n备份后的班\n']).toContain(sqlite3(database, 'SELECT name FROM classes ORDER BY id;'))
})
