// Records restored from elsewhere or edited by hand: a record that cannot be
// drawn opens the roster and offers nothing to save or export; one that only
// names seats off the grid or students since removed opens, saves and
// exports as any other.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { readWritten } from '../../exchange/testing/fixtures'
import { openBrowser, type BrowserSession } from '../testing/browser'
import { addClass, execute, loadDatabase, select } from '../testing/hostSql'
import { queueDialogAnswers } from '../testing/scriptedDialogs'
import { startTestHost, type RunningTestHost } from '../testing/testHost'
import { ClassPageObject } from './pages/ClassPageObject'
import { SeatingPageObject } from './pages/SeatingPageObject'

let host: RunningTestHost
let browser: BrowserSession
let workspace: ClassPageObject
let seating: SeatingPageObject
let folder: string
let classId: number
const student: Record<string, number> = {}
let removedId = 0
const pageErrors: string[] = []
const consoleErrors: string[] = []

const shown = '{"showName":true}'
const bounds = '{"topRow":0,"leftCol":0,"width":1,"height":1}'

async function addRecord(name: string, seats: string, rulesSnapshot = shown): Promise<number> {
  return execute(host, 'INSERT INTO seating_records (class_id, name, rules_snapshot, seats) VALUES ($1, $2, $3, $4)', [
    classId,
    name,
    rulesSnapshot,
    seats,
  ])
}

const storedSeats = async (name: string) =>
  (await select<{ seats: string }>(host, 'SELECT seats FROM seating_records WHERE name = $1', [name])).map((row) => row.seats)

async function exportTo(file: string, notice: string): Promise<ReturnType<typeof readWritten>> {
  const path = join(folder, file)
  await queueDialogAnswers(host, { save: [path] })
  await seating.press('导出 Excel')
  await seating.notice(notice)
  return readWritten(readFileSync(path))
}

beforeAll(async () => {
  host = await startTestHost()
  await loadDatabase(host)
  classId = await addClass(host, { name: '五年级1班', rows: 3, cols: 4 })
  for (const [no, name] of [['1', '甲'], ['2', '乙'], ['3', '丙']]) {
    student[name] = await execute(host, 'INSERT INTO students (class_id, student_no, name, gender) VALUES ($1, $2, $3, $4)', [
      classId,
      no,
      name,
      'male',
    ])
  }
  removedId = await execute(host, 'INSERT INTO students (class_id, student_no, name, gender) VALUES ($1, $2, $3, $4)', [
    classId,
    '4',
    '丁',
    'female',
  ])
  await execute(host, 'DELETE FROM students WHERE id = $1', [removedId])
  folder = mkdtempSync(join(tmpdir(), 'quillane-damaged-'))
  browser = await openBrowser()
  browser.page.on('pageerror', (error) => pageErrors.push(error.message))
  browser.page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text())
  })
  workspace = new ClassPageObject(browser.page, host.origin)
  seating = new SeatingPageObject(browser.page)
})

afterAll(async () => {
  await browser?.close()
  await host?.stop()
  if (folder) rmSync(folder, { recursive: true, force: true })
})

describe('a record that cannot be drawn', () => {
  it.each([
    ['groups of bare numbers', '{"groups":[5]}'],
    ['a group that is an object', '{"groups":[{}]}'],
    ['an area without bounds', '{"layout":"group","areas":[{"group":1,"seats":[{"row":0,"col":0,"studentId":null}]}]}'],
    ['areas of bare numbers', '{"layout":"group","areas":[5]}'],
    ['an area whose seats are a number', `{"layout":"group","areas":[{"group":1,"bounds":${bounds},"seats":7}]}`],
    ['group 1.5', `{"layout":"group","areas":[{"group":1.5,"bounds":${bounds},"seats":[{"row":0,"col":0,"studentId":null}]}]}`],
    ['a seat whose row is text', '[{"row":"1","col":1,"student_id":1}]'],
  ])('%s opens on the roster, logged, with nothing to save or export', async (label, seats) => {
    const recordId = await addRecord(label, seats)
    consoleErrors.length = 0
    await workspace.enter(classId, recordId)
    expect(await workspace.activeTab()).toBe('名单')
    await expect.poll(() => workspace.names()).toEqual(['甲', '乙', '丙'])
    // Entering by address may read the record twice (the route change, then the reload); each reading logs.
    expect(consoleErrors.some((line) => line.includes('解析历史排座记录失败'))).toBe(true)

    // Neither chart tab holds the record: nothing is drawn that a save or an export could take.
    await workspace.tab('排座表').click()
    await seating.button('智能排座').waitFor()
    expect(Object.values(await seating.seats()).every((seat) => seat === '空' || seat === '')).toBe(true)
    await seating.press('小组式')
    await browser.page.getByText('设置每组人数与每排列数后，点击「生成小组座位」').waitFor()
    await workspace.tab('分组').click()
    await browser.page.getByText('设置每组人数与策略后，点击「生成分组」').waitFor()
    expect(await browser.page.getByRole('button', { name: '保存记录' }).count()).toBe(0)
    expect(await browser.page.getByRole('button', { name: '导出 Excel' }).count()).toBe(0)
  })
})

describe('a record with seats off the grid and a student removed since', () => {
  it('a grid chart opens, saves as it was and exports the seats the grid has', async () => {
    const seats = `[{"row":1,"col":1,"student_id":${student['甲']}},{"row":9,"col":2,"student_id":${student['乙']}},{"row":1,"col":2,"student_id":${removedId}}]`
    await workspace.enter(classId, await addRecord('格子旧记录', seats))
    expect(await workspace.activeTab()).toBe('排座表')
    await expect.poll(async () => (await seating.seats())['1,1']).toBe('甲')
    expect((await seating.seats())['1,2']).toBe('空')

    await seating.saveAs('格子副本')
    await seating.notice('已保存记录「格子副本」')
    expect(await storedSeats('格子副本')).toEqual([seats])

    const sheet = await exportTo('格子.xlsx', '座位表已导出')
    expect(sheet.cells.slice(1)).toEqual([
      ['甲', '', '', ''],
      ['', '', '', ''],
      ['', '', '', ''],
    ])
  })

  it('an area chart opens, saves as it was and exports the seats it can place', async () => {
    const seats =
      '{"layout":"group","areas":[' +
      `{"group":1,"bounds":{"topRow":0,"leftCol":0,"width":1,"height":2},"seats":[{"row":0,"col":0,"studentId":${student['丙']}},{"row":1,"col":0,"studentId":${removedId}}]},` +
      `{"group":2,"bounds":{"topRow":-1,"leftCol":2,"width":1,"height":1},"seats":[{"row":-1,"col":2,"studentId":${student['甲']}}]}]}`
    const snapshot =
      '{"layout_mode":"group","group":{"groupSize":2,"layoutCols":2,"strategy":"random","remainder":"new_group"},' +
      '"sortRule":"height_asc","focusFrontEnabled":true,"genderAlternate":true,"isolatedIds":[],"showName":true}'
    await workspace.enter(classId, await addRecord('小组旧记录', seats, snapshot))
    expect(await workspace.activeTab()).toBe('排座表')
    await expect.poll(async () => (await seating.seats())['0,0']).toContain('丙')

    await seating.saveAs('小组副本')
    await seating.notice('已保存记录「小组副本」')
    expect(await storedSeats('小组副本')).toEqual([seats])

    const sheet = await exportTo('小组.xlsx', '小组座位表已导出')
    expect(sheet.cells.slice(1)).toEqual([['第 1 组·丙'], ['']])
  })

  it('a grouping record opens, saves and exports with the removed student as a bare id', async () => {
    const seats = `{"groups":[[${student['甲']},${removedId}],[${student['乙']}]]}`
    await workspace.enter(classId, await addRecord('分组旧记录', seats, '{"layout_mode":"group","groupSize":2}'))
    expect(await workspace.activeTab()).toBe('分组')
    await expect.poll(() => browser.page.getByTestId('group-chip').allTextContents()).toEqual(['甲', String(removedId), '乙'])

    await seating.press('保存记录')
    await browser.page.locator('[data-sonner-toast]').filter({ hasText: /已保存记录「.+ 排座」/ }).first().waitFor()
    const [latest] = await select<{ seats: string }>(host, 'SELECT seats FROM seating_records ORDER BY id DESC LIMIT 1')
    expect(latest.seats).toBe(seats)

    await exportTo('分组.xlsx', '分组名单已导出')
  })

  it('raised no script error', () => {
    expect(pageErrors).toEqual([])
  })
})
