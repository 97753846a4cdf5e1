// Long names in the real window, as WebKitGTK draws them at the common laptop
// widths: the roster's headers keep one line, and every seat keeps its height
// with the whole name and "重点关注" in it. Screenshots go to build/smoke/.
import { execFileSync } from 'node:child_process'
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { startXvfb, type VirtualDisplay } from '../testing/xvfb'
import { findWindow, screenshot } from './testing/screen'
import { program, repository, startProgram, startSessionBus, WindowDriver, type ProgramRun, type SessionBus } from './testing/realWindow'

// A slow machine may take a while for its first webview process.
const startBudgetMs = 120000
// A real name, 19 characters long.
const longName = '阿卜杜热合曼·买买提艾力·吐尔逊托合提'
const classes = [
  { name: '初二(8)班', rows: 6, cols: 8 },
  { name: '高一(15)班', rows: 4, cols: 15 },
]
const widths = [1024, 1366]
const layoutSwitch = ['秧田式', '小组式']
// A header cell holding two lines of small text, 8 px above and below.
const twoLineHeader = 8 + 2 * 20 + 8

let xvfb: VirtualDisplay
let bus: SessionBus
let home: string
let running: ProgramRun
let window: WindowDriver

const database = () => join(home, '.config/com.quillane.app/seating.db')
const sql = (query: string) => execFileSync('sqlite3', [database(), query])

async function shoot(name: string): Promise<void> {
  const area = await window.until('the window', () => findWindow(xvfb.display, 'Quillane'))
  mkdirSync(join(repository, 'build/smoke'), { recursive: true })
  await screenshot(xvfb.display, area, join(repository, 'build/smoke', name))
}

/** The seat buttons, each named by what it shows. */
async function seats() {
  return (await window.find({ role: 'toggle button' })).filter((seat) => !layoutSwitch.includes(seat.name))
}

beforeAll(async () => {
  if (!existsSync(program)) throw new Error(`the program is not built: ${program}`)
  xvfb = await startXvfb()
  bus = await startSessionBus(xvfb.display)
  home = mkdtempSync(join(tmpdir(), 'quillane-long-names-'))
  running = startProgram(home, xvfb.display, bus)
  window = new WindowDriver(xvfb.display, bus, () => running)
}, startBudgetMs)

afterAll(async () => {
  await running?.stop()
  await window?.stop()
  await bus?.stop()
  await xvfb?.stop()
  if (home) rmSync(home, { recursive: true, force: true })
})

describe('long names in the real window', () => {
  it('finds the classes, every third student with the long name and every other one marked', async () => {
    await window.waitForText('还没有班级', startBudgetMs)
    for (const [index, { name, rows, cols }] of classes.entries()) {
      sql(`INSERT INTO classes (name, row_count, col_count, layout_mode, podium_side) VALUES ('${name}', ${rows}, ${cols}, 'grid', 'top')`)
      const students = []
      for (let n = 1; n <= 30; n++) {
        const student = n % 3 === 1 ? longName : n % 3 === 2 ? '欧阳娜娜' : '李华'
        const no = String(n).padStart(2, '0')
        students.push(`(${index + 1}, '${no}', '${student}${n}', '${n % 2 ? 'male' : 'female'}', ${150 + n}, ${n % 2}, '备注')`)
      }
      sql(`INSERT INTO students (class_id, student_no, name, gender, height_cm, focus_front, note) VALUES ${students.join(',')}`)
    }
    // The home page reads the classes again each time it is shown.
    await window.press('设置')
    await window.press('首页')
    // Each card opens from the button that holds its class's name.
    await window.waitFor({ role: 'push button', name: classes[0].name })
  }, startBudgetMs)

  it.each(classes)('keeps the roster headers on one line and every seat whole in $name', async ({ name }) => {
    await window.press('首页')
    await window.press(name)
    const file = name.replace(/[()]/g, '')
    for (const width of widths) {
      await window.resize(width, 760)
      await window.waitFor({ role: 'table cell', field: 'text', name: `${longName}1` })
      const headers = await window.find({ role: 'column header' })
      expect(headers.map((header) => header.text.trim()), JSON.stringify(headers)).toEqual(expect.arrayContaining(['性别', '身高(cm)', '成绩', '重点关注', '备注']))
      expect(Math.max(...headers.map((header) => header.height)), `at ${width}`).toBeLessThan(twoLineHeader)
      await shoot(`long-names-roster-${file}-${width}.png`)
    }

    await window.click({ role: 'page tab', name: '排座表' })
    await window.press('智能排座')
    await window.until('every student on a seat', async () => (await seats()).filter((seat) => seat.name !== '空').length === 30)
    for (const width of widths) {
      await window.resize(width, 760)
      // The seat's text is whole, even where the seat shows it shortened.
      await window.waitForStill({ role: 'toggle button', name: `${longName}1 重点关注` })
      const shown = await seats()
      // No name makes its seat taller than the others: each is as high as an empty one.
      expect(new Set(shown.map((seat) => seat.height)), `at ${width}`).toEqual(new Set([56]))
      await shoot(`long-names-seats-${file}-${width}.png`)
    }
    // The chart was not saved: leaving the tab asks first.
    await window.click({ role: 'page tab', name: '名单' })
    await window.press('不保存')
    await window.resize(1120, 760)
  }, 4 * startBudgetMs)
})
