// A logout, a shutdown or Ctrl+C ends the real program by a signal. It ends as
// closing its window does: every connection closed, so seating.db alone, as a
// teacher or a sync tool copies it, holds everything.
import { execFileSync } from 'node:child_process'
import { copyFileSync, existsSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { until } from '../testing/program'
import { startXvfb, type VirtualDisplay } from '../testing/xvfb'
import { endlessLedgerTrigger } from '../testing/hostileBackups'
import {
  program,
  startProgram,
  startSessionBus,
  WindowDriver,
  type ProgramRun,
  type SessionBus,
} from './testing/realWindow'

// A slow machine may take a while for its first webview process.
const startBudgetMs = 120000

let xvfb: VirtualDisplay
let bus: SessionBus
const homes: string[] = []
let running: ProgramRun | undefined

function sql(database: string, query: string, ...options: string[]): string[] {
  return execFileSync('sqlite3', [...options, database], { input: query, stdio: ['pipe', 'pipe', 'pipe'] })
    .toString()
    .split('\n')
    .filter(Boolean)
}

function exited(run: ProgramRun): Promise<{ code: number | null; signal: NodeJS.Signals | null }> {
  if (run.child.exitCode !== null || run.child.signalCode !== null)
    return Promise.resolve({ code: run.child.exitCode, signal: run.child.signalCode })
  return new Promise((done) => run.child.once('exit', (code, signal) => done({ code, signal })))
}

beforeAll(async () => {
  if (!existsSync(program)) throw new Error(`the program is not built: ${program}`)
  xvfb = await startXvfb()
  bus = await startSessionBus(xvfb.display)
})

afterAll(async () => {
  if (running && running.child.exitCode === null && running.child.signalCode === null) {
    running.child.kill('SIGKILL')
    await exited(running)
  }
  await bus?.stop()
  await xvfb?.stop()
  for (const home of homes) rmSync(home, { recursive: true, force: true })
})

describe('the program ended by a signal', () => {
  it.each(['SIGTERM', 'SIGINT', 'SIGHUP'] as const)(
    'ends with code 0 on %s and leaves every row in seating.db alone',
    async (signal) => {
      const home = mkdtempSync(join(tmpdir(), 'quillane-signal-'))
      homes.push(home)
      const database = join(home, '.config/com.quillane.app/seating.db')
      const run = startProgram(home, xvfb.display, bus)
      running = run
      // Read-only, so that the look creates no file before the program does.
      const migrated = () =>
        existsSync(database) && sql(database, 'SELECT COUNT(*) FROM _quillane_migrations', '-readonly')[0] === '2'
      await until('the page to migrate seating.db', migrated, { run, timeoutMs: startBudgetMs })
      // A row written beside the program goes into the shared log; only the
      // last connection to close writes the log back into the file.
      sql(database, "INSERT INTO classes (name, row_count, col_count) VALUES ('信号班', 6, 8)")
      expect(existsSync(`${database}-wal`)).toBe(true)

      run.child.kill(signal)
      expect(await exited(run)).toEqual({ code: 0, signal: null })
      expect(existsSync(`${database}-wal`)).toBe(false)
      const copy = join(home, 'copied.db')
      copyFileSync(database, copy)
      expect(sql(copy, 'SELECT name FROM classes')).toEqual(['信号班'])
      expect(sql(copy, 'SELECT COUNT(*) FROM _quillane_migrations')).toEqual(['2'])
    },
    startBudgetMs,
  )
})

describe('a signal while the program restores a backup with SQL of its own', () => {
  it(
    'ends within 2 s of SIGTERM and leaves seating.db whole',
    async () => {
      const home = mkdtempSync(join(tmpdir(), 'quillane-signal-restore-'))
      homes.push(home)
      const database = join(home, '.config/com.quillane.app/seating.db')
      const run = startProgram(home, xvfb.display, bus)
      running = run
      const window = new WindowDriver(xvfb.display, bus, () => run)
      try {
        await window.waitForText('还没有班级', startBudgetMs)
        sql(database, "INSERT INTO classes (name, row_count, col_count) VALUES ('备份里的班', 6, 8)")
        // A backup whose ledger has a trigger that, were it to run while the
        // backup is brought up to date, would never end.
        const hostile = join(home, 'hostile.db')
        sql(database, `VACUUM INTO '${hostile}'`)
        sql(hostile, endlessLedgerTrigger)
        sql(database, "INSERT INTO classes (name, row_count, col_count) VALUES ('备份后的班', 3, 3)")

        await window.press('设置')
        await window.pressToOpen('从备份还原', { role: 'file chooser' })
        // The backup lies in the home folder; clicking beats typing, which the chooser's completion races.
        await window.click({ role: 'label', name: 'Home' })
        await window.click({ role: 'table cell', name: 'hostile.db' })
        await window.key('Return')
        await window.waitUntilGone({ role: 'file chooser' })
        await window.waitFor({ role: 'dialog', name: '确认还原' })
        await window.press('确认覆盖还原')
        // The signal comes while the restore runs, or just after it.
        await window.until('the restore to start', async () => {
          const busy = await window.find({ role: 'push button', name: '还原中…' })
          const done = await window.find({ name: '还原完成，已刷新数据', field: 'text', match: 'contains' })
          return busy.length + done.length > 0
        })

        const signalled = Date.now()
        run.child.kill('SIGTERM')
        // A program that ran the trigger would never end: the test stops waiting long after the 2 s.
        const stillRunning = new Promise((done) => setTimeout(() => done('still running'), 30000))
        expect(await Promise.race([exited(run), stillRunning])).toEqual({ code: 0, signal: null })
        expect(Date.now() - signalled).toBeLessThan(2000)
        expect(sql(database, 'PRAGMA integrity_check')).toEqual(['ok'])
        // The old rows or the restored ones, never a mix.
        expect([['备份里的班', '备份后的班'], ['备份里的班']]).toContainEqual(sql(database, 'SELECT name FROM classes ORDER BY id'))
      } finally {
        await window.stop()
      }
    },
    3 * startBudgetMs,
  )
})
