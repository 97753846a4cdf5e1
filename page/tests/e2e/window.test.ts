// Smoke run of the real program: under Xvfb the window opens on the home
// page, and the page creates and migrates seating.db in the user's folder.
import { execFileSync } from 'node:child_process'
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { launchProgram, program, repository, until, userFolders, type ProgramRun } from '../testing/program'
import { startXvfb, type VirtualDisplay } from '../testing/xvfb'
import { findWindow, pixelAt, screenshot, type WindowGeometry } from './testing/screen'

const screenshotFile = join(repository, 'build/smoke/home-window.png')
const accent = '#19c8b9'
// A slow machine may take a while for its first webview process.
const startBudgetMs = 90000

let xvfb: VirtualDisplay
let home: string
let window: ProgramRun

function tablesOf(database: string): string[] {
  const text = execFileSync('sqlite3', [database, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"])
  return text.toString().split('\n').filter(Boolean)
}

beforeAll(async () => {
  if (!existsSync(program)) throw new Error(`the program is not built: ${program}`)
  xvfb = await startXvfb()
  home = mkdtempSync(join(tmpdir(), 'quillane-window-'))
  window = launchProgram(home, xvfb.display, userFolders(home))
})

afterAll(async () => {
  await window?.stop()
  await xvfb?.stop()
  if (home) rmSync(home, { recursive: true, force: true })
})

describe('the program under Xvfb', () => {
  let area: WindowGeometry

  it('opens its window on the home page', async () => {
    area = await until('the window', () => findWindow(xvfb.display, 'Quillane'), { run: window })
    // The lit "首页" entry of the side bar, beside its label.
    const lit = async () => (await pixelAt(xvfb.display, area.x + 150, area.y + 85)) === accent
    await until('the home page', lit, { run: window })
    // The "新建班级" button at the top right of the main area.
    expect(await pixelAt(xvfb.display, area.x + area.width - 40, area.y + 32)).toBe(accent)
  }, startBudgetMs)

  it('creates and migrates seating.db in the user folder', async () => {
    const database = join(home, 'config/com.quillane.app/seating.db')
    const migrated = async () => {
      if (!existsSync(database)) return null
      const names = tablesOf(database)
      return names.includes('seating_rule_configs') ? names : null
    }
    const tables = await until('the migrated database', migrated, { run: window })
    expect(tables).toEqual(expect.arrayContaining(['classes', 'students', 'exclusions', 'seating_records', 'seating_rule_configs']))
    // The second migration's column is there too.
    const columns = execFileSync('sqlite3', [database, "SELECT name FROM pragma_table_info('seating_rule_configs')"])
    expect(columns.toString().split('\n')).toContain('isolated_ids')
  }, startBudgetMs)

  it('saves a screenshot of the window', async () => {
    // The spine of the empty state's book, drawn once the first answer from
    // the database has come.
    const drawn = async () => (await pixelAt(xvfb.display, area.x + 664, area.y + 170)) === accent
    await until('the empty state', drawn, { run: window })
    mkdirSync(dirname(screenshotFile), { recursive: true })
    await screenshot(xvfb.display, area, screenshotFile)
    expect(existsSync(screenshotFile)).toBe(true)
    expect(window.child.exitCode).toBeNull()
  })
})
