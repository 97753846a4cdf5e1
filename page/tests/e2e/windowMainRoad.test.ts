// A teacher's first day with the shipped program in its real window, with a
// fresh account: create a class, add students, generate a chart, save it,
// export it through the native save dialog, close the window; start again
// and find the class and the chart in the same seating.db.
import { execFileSync } from 'node:child_process'
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { readWritten } from '../../exchange/testing/fixtures'
import { startXvfb, type VirtualDisplay } from '../testing/xvfb'
import { program, startProgram, startSessionBus, WindowDriver, type ProgramRun, type SessionBus } from './testing/realWindow'

// A slow machine may take a while for its first webview process.
const startBudgetMs = 120000
const className = '初二(3)班'
const students = [
  { studentNo: '01', name: '王小明' },
  { studentNo: '02', name: '李<i>华</i>' },
  { studentNo: '03', name: '张伟' },
  { studentNo: '04', name: '刘洋' },
]

let xvfb: VirtualDisplay
let bus: SessionBus
let home: string
let running: ProgramRun
let window: WindowDriver
let exportPath: string
// The seats of the saved chart, row by row, "空" for an empty one.
let savedSeats: string[]

const database = () => join(home, '.config/com.quillane.app/seating.db')

function sql(query: string): string[] {
  return execFileSync('sqlite3', [database(), query]).toString().split('\n').filter(Boolean)
}

/** The seat buttons of the chart, row by row: each is named by its student. */
async function seatNames(): Promise<string[]> {
  const layoutSwitch = ['秧田式', '小组式']
  return (await window.find({ role: 'toggle button' })).map((seat) => seat.name).filter((name) => !layoutSwitch.includes(name))
}

function exited(run: ProgramRun): Promise<number | null> {
  if (run.child.exitCode !== null) return Promise.resolve(run.child.exitCode)
  return new Promise((done) => run.child.once('exit', (code) => done(code)))
}

beforeAll(async () => {
  if (!existsSync(program)) throw new Error(`the program is not built: ${program}`)
  xvfb = await startXvfb()
  bus = await startSessionBus(xvfb.display)
  home = mkdtempSync(join(tmpdir(), 'quillane-main-road-'))
  exportPath = join(home, '导出', '座位表 初二.xlsx')
  execFileSync('mkdir', ['-p', join(home, '导出')])
  running = startProgram(home, xvfb.display, bus)
  window = new WindowDriver(xvfb.display, bus, () => running)
}, startBudgetMs)

afterAll(async () => {
  if (running && running.child.exitCode === null) {
    running.child.kill('SIGTERM')
    await exited(running)
  }
  await window?.stop()
  await bus?.stop()
  await xvfb?.stop()
  if (home) rmSync(home, { recursive: true, force: true })
})

describe('the main road in the real window', () => {
  it('opens on the empty home page', async () => {
    await window.waitForText('还没有班级', startBudgetMs)
  }, startBudgetMs)

  it('creates a class', async () => {
    await window.pressToOpen('新建班级', { role: 'dialog', name: '新建班级' })
    await window.fill({ role: 'entry', name: '班级名称', match: 'contains' }, className)
    await window.fill({ role: 'entry', name: '行数', match: 'contains' }, '3')
    await window.fill({ role: 'entry', name: '列数', match: 'contains' }, '4')
    await window.press('创建')
    await window.waitUntilGone({ role: 'dialog', name: '新建班级' })
    // The card opens from the button that holds the class's name.
    await window.waitFor({ role: 'push button', name: className })
  })

  it('adds students in the roster tab', async () => {
    await window.press(className)
    await window.waitFor({ role: 'page tab', name: '名单' })
    for (const { studentNo, name } of students) {
      await window.pressToOpen('添加学生', { role: 'dialog', name: '添加学生' })
      await window.fill({ role: 'entry', name: '学号', match: 'contains' }, studentNo)
      await window.fill({ role: 'entry', name: '姓名', match: 'contains' }, name)
      await window.press('保存')
      await window.waitUntilGone({ role: 'dialog', name: '添加学生' })
      await window.waitFor({ field: 'text', name, role: 'table cell' })
    }
    await window.waitForText(`共 ${students.length} 人`)
  }, startBudgetMs)

  it('generates a chart and saves it under a name', async () => {
    await window.click({ role: 'page tab', name: '排座表' })
    await window.press('智能排座')
    await window.waitForText('已生成座位表')
    // The empty chart is drawn before the students take their seats, and the
    // accessible tree can trail the notice.
    savedSeats = await window.until('the 3 × 4 seats with every student', async () => {
      const seats = await seatNames()
      return seats.length === 12 && seats.filter((seat) => seat !== '空').length === students.length ? seats : null
    })
    expect(savedSeats.filter((seat) => seat !== '空').sort()).toEqual(students.map((s) => s.name).sort())
    await window.pressToOpen('保存记录', { role: 'dialog', name: '保存排座记录' })
    await window.fill({ role: 'entry', name: '排座名称', match: 'contains' }, '开学第一周')
    await window.press('保存')
    await window.waitForText('已保存记录「开学第一周」')
  })

  it('exports the chart through the native save dialog', async () => {
    await window.press('导出 Excel')
    await window.answerSaveDialog(`${className}-座位表.xlsx`, exportPath)
    await window.waitForText('座位表已导出')
    const { sheetNames, cells } = readWritten(new Uint8Array(readFileSync(exportPath)))
    expect(sheetNames).toEqual(['座位表'])
    // The podium row, then the 3 × 4 chart as it was shown.
    expect(cells[0][0]).toBe('讲台')
    expect(cells.slice(1).flat().map((cell) => cell || '空')).toEqual(savedSeats)
  })

  it('takes every press of the seating and grouping tabs at once, with three notices up and the pointer on them', async () => {
    // Each press is made once, as the pointer comes off the notices where it
    // rested, and what it opens or writes is waited for.
    const raiseNotice = async (button: string, text: string) => {
      await window.restOnNotices()
      await window.press(button)
      await window.waitForText(text)
    }
    const opensDialog = async (button: string, title: string, closeWith: string) => {
      await window.restOnNotices()
      await window.pressToOpen(button, { role: 'dialog', name: title })
      await window.press(closeWith)
      await window.waitUntilGone({ role: 'dialog', name: title })
    }
    const asksWhereToSave = async (button: string) => {
      await window.restOnNotices()
      await window.pressToOpen(button, { role: 'file chooser' })
      await window.key('Escape')
      await window.waitUntilGone({ role: 'file chooser' })
    }
    const records = () => sql('SELECT count(*) FROM seating_records')[0]

    // The default window is 1120 wide; 1024 and 1366 are the common laptop screens.
    for (const width of [1024, 1120, 1366]) {
      await window.resize(width, 760)
      await window.click({ role: 'page tab', name: '排座表' })
      for (let press = 0; press < 3; press++) await raiseNotice('智能排座', '已生成座位表')
      await opensDialog('规则', '排座规则', '关闭')
      await raiseNotice('智能排座', '已生成座位表')
      await opensDialog('保存记录', '保存排座记录', '取消')
      await raiseNotice('智能排座', '已生成座位表')
      await asksWhereToSave('导出 Excel')

      // The chart was made again and not saved: leaving it asks first.
      await window.restOnNotices()
      await window.click({ role: 'page tab', name: '分组' })
      await window.waitFor({ role: 'dialog', name: '未保存的排座' })
      await window.press('不保存')
      for (let press = 0; press < 3; press++) await raiseNotice('生成分组', '已生成分组')
      const before = Number(records())
      await raiseNotice('保存记录', '已保存记录')
      expect(Number(records())).toBe(before + 1)
      await asksWhereToSave('导出 Excel')
    }
    await window.resize(1120, 760)
  }, 5 * startBudgetMs)

  it('ends cleanly when the window is closed', async () => {
    await window.closeWindow()
    expect(await exited(running)).toBe(0)
    // SQLite removes the write-ahead log when the last connection closes.
    expect(existsSync(`${database()}-wal`)).toBe(false)
  })

  it('finds the class, its roster and the chart in the same seating.db after a new start', async () => {
    expect(sql('SELECT name, row_count, col_count FROM classes')).toEqual([`${className}|3|4`])
    expect(sql('SELECT student_no, name FROM students ORDER BY student_no')).toEqual(
      students.map((s) => `${s.studentNo}|${s.name}`),
    )
    // The chart's record, then the three groupings saved beside it.
    const recordNames = sql('SELECT name FROM seating_records ORDER BY id')
    expect(recordNames[0]).toBe('开学第一周')
    expect(recordNames.slice(1)).toHaveLength(3)

    running = startProgram(home, xvfb.display, bus)
    await window.waitFor({ role: 'push button', name: className }, startBudgetMs)
    await window.press('记录')
    await window.waitFor({ role: 'push button', name: '开学第一周' })
    await window.press('开学第一周')
    await window.waitFor({ role: 'page tab', name: '排座表' })
    await window.until('the saved seats', async () => JSON.stringify(await seatNames()) === JSON.stringify(savedSeats))
  }, startBudgetMs)

  it('ends cleanly again', async () => {
    await window.closeWindow()
    expect(await exited(running)).toBe(0)
  })
})
