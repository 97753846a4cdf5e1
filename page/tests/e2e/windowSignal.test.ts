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
import { program, startProgram, startSessionBus, type ProgramRun, type SessionBus } from './testing/realWindow'

// A slow machine may take a while for its first webview process.
const startBudgetMs = 120000

let xvfb: VirtualDisplay
let bus: SessionBus
const homes: string[] = []
let running: ProgramRun | undefined

function sql(database: string, query: string, ...options: string[]): string[] {
  return execFileSync('sqlite3', [...options, database, query], { stdio: ['ignore', 'pipe', 'pipe'] })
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
