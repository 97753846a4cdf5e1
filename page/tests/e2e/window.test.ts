// Smoke run of the real program: under Xvfb the window opens on the home
// page, and the page creates and migrates seating.db in the user's folder.
import { spawn, execFileSync, type ChildProcess } from 'node:child_process'
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { startXvfb, type VirtualDisplay } from '../testing/xvfb'
import { findWindow, pixelAt, screenshot, type WindowGeometry } from './testing/screen'

const repository = resolve(dirname(fileURLToPath(import.meta.url)), '../../..')
const program = join(repository, 'build/host/quillane')
const screenshotFile = join(repository, 'build/smoke/home-window.png')
const accent = '#19c8b9'
// A slow machine may take a while for its first webview process.
const startBudgetMs = 90000

let xvfb: VirtualDisplay
let home: string
let window: ChildProcess
let output = ''

function until<T>(what: string, probe: () => Promise<T | null | undefined | false>, timeoutMs = 30000): Promise<T> {
  const started = Date.now()
  return new Promise((done, fail) => {
    const attempt = async () => {
      if (window.exitCode !== null) return fail(new Error(`the program ended (${window.exitCode}) before ${what}: ${output}`))
      const value = await probe().catch(() => null)
      if (value) return done(value)
      if (Date.now() - started > timeoutMs) return fail(new Error(`timed out waiting for ${what}: ${output}`))
      setTimeout(attempt, 200)
    }
    void attempt()
  })
}

function tablesOf(database: string): string[] {
  const text = execFileSync('sqlite3', [database, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"])
  return text.toString().split('\n').filter(Boolean)
}

beforeAll(async () => {
  if (!existsSync(program)) throw new Error(`the program is not built: ${program}`)
  xvfb = await startXvfb()
  home = mkdtempSync(join(tmpdir(), 'quillane-window-'))
  window = spawn(program, [], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: {
      PATH: process.env.PATH,
      HOME: home,
      DISPLAY: xvfb.display,
      XDG_CONFIG_HOME: join(home, 'config'),
      XDG_DATA_HOME: join(home, 'data'),
      XDG_CACHE_HOME: join(home, 'cache'),
      XDG_RUNTIME_DIR: join(home, 'runtime'),
    },
  })
  mkdirSync(join(home, 'runtime'), { mode: 0o700 })
  window.stdout!.on('data', (chunk: Buffer) => (output += chunk.toString()))
  window.stderr!.on('data', (chunk: Buffer) => (output += chunk.toString()))
})

afterAll(async () => {
  if (window && window.exitCode === null) {
    const exited = new Promise((done) => window.once('exit', done))
    window.kill('SIGTERM')
    await exited
  }
  await xvfb?.stop()
  if (home) rmSync(home, { recursive: true, force: true })
})

describe('the program under Xvfb', () => {
  let area: WindowGeometry

  it('opens its window on the home page', async () => {
    area = await until('the window', () => findWindow(xvfb.display, 'Quillane'))
    // The lit "首页" entry of the side bar, beside its label.
    await until('the home page', async () => (await pixelAt(xvfb.display, area.x + 150, area.y + 85)) === accent)
    // The "新建班级" button at the top right of the main area.
    expect(await pixelAt(xvfb.display, area.x + area.width - 40, area.y + 32)).toBe(accent)
  }, startBudgetMs)

  it('creates and migrates seating.db in the user folder', async () => {
    const database = join(home, 'config/com.quillane.app/seating.db')
    const tables = await until('the migrated database', async () => {
      if (!existsSync(database)) return null
      const names = tablesOf(database)
      return names.includes('seating_rule_configs') ? names : null
    })
    expect(tables).toEqual(expect.arrayContaining(['classes', 'students', 'exclusions', 'seating_records', 'seating_rule_configs']))
    // The second migration's column is there too.
    const columns = execFileSync('sqlite3', [database, "SELECT name FROM pragma_table_info('seating_rule_configs')"])
    expect(columns.toString().split('\n')).toContain('isolated_ids')
  }, startBudgetMs)

  it('saves a screenshot of the window', async () => {
    // The spine of the empty state's book, drawn once the first answer from
    // the database has come.
    await until('the empty state', async () => (await pixelAt(xvfb.display, area.x + 664, area.y + 170)) === accent)
    mkdirSync(dirname(screenshotFile), { recursive: true })
    await screenshot(xvfb.display, area, screenshotFile)
    expect(existsSync(screenshotFile)).toBe(true)
    expect(window.exitCode).toBeNull()
  })
})
