// A teacher generates seating charts in both layouts, swaps seats, sets the
// rules and pairs, saves charts as records and over the opened one, and
// exports them as workbooks.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { read, utils } from '@e965/xlsx'
import { openBrowser, type BrowserSession } from '../testing/browser'
import { addClass, execute, loadDatabase, select } from '../testing/hostSql'
import { queueDialogAnswers } from '../testing/scriptedDialogs'
import { startTestHost, type RunningTestHost } from '../testing/testHost'
import { RecordsPageObject } from './pages/RecordsPageObject'
import { SeatingPageObject } from './pages/SeatingPageObject'

let host: RunningTestHost
let browser: BrowserSession
let seating: SeatingPageObject
let exportFolder: string
const pageErrors: string[] = []
const classes = { main: 0, crowded: 0, narrow: 0 }
const ids: Record<string, number> = {}

async function addStudent(classId: number, no: string, name: string, gender: string, focus = 0): Promise<number> {
  const id = await execute(
    host,
    'INSERT INTO students (class_id, student_no, name, gender, height_cm, focus_front) VALUES ($1, $2, $3, $4, $5, $6)',
    [classId, no, name, gender, 150 + Number(no), focus],
  )
  ids[name] = id
  return id
}

const recordsNamed = (name: string) =>
  select(host, 'SELECT id, name, seats, rules_snapshot FROM seating_records WHERE name = $1 ORDER BY id', [name])

const occupied = (seats: Record<string, string>) =>
  Object.fromEntries(Object.entries(seats).filter(([, shown]) => shown !== '空' && shown !== ''))

function neighbours(seats: Record<string, string>, name: string): string[] {
  const [key] = Object.entries(seats).find(([, shown]) => shown === name)!
  const [row, col] = key.split(',').map(Number)
  return [
    [row - 1, col],
    [row + 1, col],
    [row, col - 1],
    [row, col + 1],
  ]
    .map(([r, c]) => seats[`${r},${c}`])
    .filter((shown) => shown !== undefined && shown !== '空')
}

function workbookRows(path: string): string[][] {
  const book = read(readFileSync(path))
  return utils.sheet_to_json<string[]>(book.Sheets[book.SheetNames[0]], { header: 1, defval: '' })
}

beforeAll(async () => {
  host = await startTestHost()
  await loadDatabase(host)
  exportFolder = mkdtempSync(join(tmpdir(), 'quillane-exports-'))
  classes.main = await addClass(host, { name: '三年级1班', rows: 3, cols: 4 })
  const names = ['<b>甲</b>', '乙', '丙', '丁', '戊', '己']
  for (const [index, name] of names.entries()) await addStudent(classes.main, String(index + 1), name, index % 2 ? 'female' : 'male')
  // Six students, all marked, on five seats in one column, five of them kept apart.
  classes.crowded = await addClass(host, { name: '四年级2班', rows: 5, cols: 1 })
  for (const [index, name] of ['子', '丑', '寅', '卯', '辰', '巳'].entries()) {
    await addStudent(classes.crowded, String(index + 1), name, 'male', 1)
  }
  const apart = ['子', '丑', '寅', '卯', '辰']
  for (const [a, b] of apart.flatMap((a, index) => apart.slice(index + 1).map((b) => [a, b]))) {
    await execute(host, 'INSERT INTO exclusions (class_id, student_a_id, student_b_id) VALUES ($1, $2, $3)', [
      classes.crowded,
      Math.min(ids[a], ids[b]),
      Math.max(ids[a], ids[b]),
    ])
  }
  classes.narrow = await addClass(host, { name: '五年级3班', rows: 2, cols: 3, podiumSide: 'left' })
  for (let index = 1; index <= 10; index++) await addStudent(classes.narrow, String(index), `学生${index}`, 'female')

  browser = await openBrowser()
  browser.page.on('pageerror', (error) => pageErrors.push(error.message))
  seating = new SeatingPageObject(browser.page)
  await browser.page.goto(host.origin)
})

afterAll(async () => {
  await browser?.close()
  await host?.stop()
  if (exportFolder) rmSync(exportFolder, { recursive: true, force: true })
})

describe('generating under rules that cannot all hold', () => {
  it('lists each broken rule with the students concerned', async () => {
    await seating.open(host.origin, classes.crowded)
    await seating.generate()
    const lines = await seating.bannerLines()
    expect(lines[0]).toMatch(/^座位不足，1 名学生未能安排：[子丑寅卯辰巳]$/)
    expect(lines[1]).toMatch(/^以下打散对仍相邻：[子丑寅卯辰]↔[子丑寅卯辰](、[子丑寅卯辰]↔[子丑寅卯辰])*$/)
    expect(lines[2]).toMatch(/^以下重点关注学生未能进入前 3 排：[子丑寅卯辰巳](、[子丑寅卯辰巳])+$/)
    expect(lines).toHaveLength(3)
    expect(Object.keys(occupied(await seating.seats()))).toHaveLength(5)
  })
})

describe('the grid layout', () => {
  let firstSeats: Record<string, string>

  it('draws the empty room first, then every student once, names with markup as text', async () => {
    await seating.open(host.origin, classes.main)
    expect(Object.values(await seating.seats())).toEqual(Array(12).fill('空'))
    expect(await seating.button('保存记录').count()).toBe(0)
    await seating.generate()
    firstSeats = await seating.seats()
    const shown = Object.values(occupied(firstSeats)).map((text) => text.replace('重点关注', ''))
    expect(shown.sort()).toEqual(['<b>甲</b>', '乙', '丙', '丁', '戊', '己'].sort())
    expect(await browser.page.locator('[data-seat] b').count()).toBe(0)
    expect(await seating.banner.count()).toBe(0)
  })

  it('swaps two students with two clicks, and moves one to an empty seat', async () => {
    const [first, second] = Object.keys(occupied(firstSeats))
    const empty = Object.keys(firstSeats).find((key) => firstSeats[key] === '空')!
    const cell = (key: string) => key.split(',').map(Number) as [number, number]
    await seating.swap(cell(first), cell(second))
    await seating.notice('已交换座位')
    await expect.poll(async () => (await seating.seats())[first]).toBe(firstSeats[second])
    expect((await seating.seats())[second]).toBe(firstSeats[first])
    await seating.swap(cell(first), cell(empty))
    await expect.poll(async () => (await seating.seats())[empty]).toBe(firstSeats[second])
    expect((await seating.seats())[first]).toBe('空')
  })

  it('saves under a name and reopens from the records page with the same seats in the same order', async () => {
    const before = await seating.seats()
    await seating.saveAs('期中后调整')
    await seating.notice('已保存记录「期中后调整」')
    const [saved] = await recordsNamed('期中后调整')
    expect(JSON.parse(saved.seats as string)).toHaveLength(6)
    expect(JSON.parse(saved.rules_snapshot as string)).toEqual({
      classId: classes.main,
      sortRule: 'height_asc',
      focusFrontEnabled: true,
      genderAlternate: true,
      isolatedIds: [],
      showName: true,
    })

    const records = new RecordsPageObject(browser.page)
    await records.open()
    await records.row('期中后调整').click()
    await seating.seat(1, 1).waitFor()
    await expect.poll(() => seating.seats()).toEqual(before)
    expect(await seating.banner.count()).toBe(0)
    // Unchanged, "保存记录" makes a copy: its seats text is the saved one, element for element.
    await seating.saveAs('副本')
    await seating.notice('已保存记录「副本」')
    const [copy] = await recordsNamed('副本')
    expect(copy.seats).toBe(saved.seats)
  })

  it('overwrites the held record after a swap, keeping its name', async () => {
    // The copy is now the held record; open the named one again, on a fresh entry.
    const [saved] = await recordsNamed('期中后调整')
    await browser.page.goto(`${host.origin}/#/`)
    await browser.page.goto(`${host.origin}/#/class/${classes.main}?recordId=${saved.id}`)
    await seating.seat(1, 1).waitFor()
    const before = await seating.seats()
    const [first, second] = Object.keys(occupied(before))
    await seating.swap(first.split(',').map(Number) as [number, number], second.split(',').map(Number) as [number, number])
    await seating.press('保存记录')
    await seating.saveModeDialog.waitFor()
    await seating.saveModeDialog.getByRole('button', { name: '覆盖原记录' }).click()
    await seating.notice('已覆盖记录「期中后调整」')
    const [overwritten] = await recordsNamed('期中后调整')
    expect(overwritten.id).toBe(saved.id)
    expect(overwritten.seats).not.toBe(saved.seats)
    // The swapped pair went to the end of the list, the first clicked seat first.
    const tail = (JSON.parse(overwritten.seats as string) as { row: number; col: number }[]).slice(-2)
    expect(tail.map((seat) => `${seat.row},${seat.col}`)).toEqual([first, second])
  })

  it('turns an overwrite of a record deleted meanwhile into saving as new', async () => {
    const [held] = await recordsNamed('期中后调整')
    await execute(host, 'DELETE FROM seating_records WHERE id = $1', [held.id])
    const seats = await seating.seats()
    const [first, second] = Object.keys(occupied(seats))
    await seating.swap(first.split(',').map(Number) as [number, number], second.split(',').map(Number) as [number, number])
    await seating.press('保存记录')
    await seating.saveModeDialog.getByRole('button', { name: '覆盖原记录' }).click()
    await seating.notice('原记录已不存在，转为另存新记录')
    await seating.nameDialog.waitFor()
    expect(await seating.nameDialog.getByRole('textbox').inputValue()).toBe('')
    await seating.nameDialog.getByRole('button', { name: '保存' }).click()
    await seating.nameDialog.waitFor({ state: 'detached' })
    // A blank name takes the automatic one: date, time and " 排座".
    await browser.page.locator('[data-sonner-toast]').filter({ hasText: /已保存记录「\d{4}-\d{2}-\d{2} \d{2}:\d{2} 排座」/ }).first().waitFor()
    // The new record is held now: another swap asks how to save.
    await seating.swap(first.split(',').map(Number) as [number, number], second.split(',').map(Number) as [number, number])
    await seating.press('保存记录')
    await seating.saveModeDialog.waitFor()
    await seating.saveModeDialog.getByRole('button', { name: '取消' }).click()
    await seating.saveModeDialog.waitFor({ state: 'detached' })
  })

  it('exports the chart to the chosen path, podium row above the seats', async () => {
    const path = join(exportFolder, '座位表.xlsx')
    await queueDialogAnswers(host, { save: [path] })
    const seats = await seating.seats()
    await seating.press('导出 Excel')
    await seating.notice('座位表已导出')
    const rows = workbookRows(path)
    expect(rows.flat()).toContain('讲台')
    const names = rows.slice(-3).map((row) => row.slice(-4))
    const expected = [1, 2, 3].map((row) =>
      [1, 2, 3, 4].map((col) => seats[`${row},${col}`].replace('重点关注', '').replace(/^空$/, '')),
    )
    expect(names).toEqual(expected)
    expect(await browser.page.locator('[data-sonner-toast]').filter({ hasText: '座位表已导出' }).getByRole('button', { name: '打开' }).count()).toBe(1)
  })

  it('asks before leaving the unsaved chart; "不保存" drops it', async () => {
    await seating.tab('名单').click()
    await seating.unsavedDialog.waitFor()
    await seating.unsavedDialog.getByRole('button', { name: '继续编辑' }).click()
    await seating.unsavedDialog.waitFor({ state: 'detached' })
    expect(await seating.tab('排座表').getAttribute('aria-selected')).toBe('true')
    await seating.tab('名单').click()
    await seating.unsavedDialog.getByRole('button', { name: '不保存' }).click()
    await expect.poll(() => seating.tab('名单').getAttribute('aria-selected')).toBe('true')
    await seating.tab('排座表').click()
    await seating.button('智能排座').waitFor()
    expect(Object.values(await seating.seats())).toEqual(Array(12).fill('空'))
    expect(await seating.button('保存记录').count()).toBe(0)
    // Nothing unsaved now: the tab changes without asking.
    await seating.tab('分组').click()
    await expect.poll(() => seating.tab('分组').getAttribute('aria-selected')).toBe('true')
  })
})

describe('the rule drawer', () => {
  it('adds a pair and an isolated student that the next generations keep, and removes them again', async () => {
    await seating.open(host.origin, classes.main)
    await seating.openRules()
    await seating.chooseInDrawer('学生 A', '<b>甲</b>')
    await seating.chooseInDrawer('学生 B', '乙')
    await seating.drawer.getByRole('button', { name: '添加打散对' }).click()
    await expect.poll(() => seating.exclusionRows()).toEqual(['<b>甲</b> ↔ 乙'])
    await seating.chooseInDrawer('选择学生', '丙')
    await seating.drawer.getByRole('button', { name: '添加隔离学生' }).click()
    expect(await seating.isolatedChips()).toEqual(['丙'])
    expect(await seating.drawer.getByLabel('选择学生', { exact: true }).locator('option').allTextContents()).not.toContain('丙')
    await seating.drawer.getByRole('button', { name: '保存规则' }).click()
    await seating.notice('规则已保存')
    await seating.drawer.waitFor({ state: 'detached' })

    for (let round = 0; round < 3; round++) {
      await seating.press('智能排座')
      const seats = await seating.seats()
      expect(neighbours(seats, '<b>甲</b>')).not.toContain('乙')
      expect(neighbours(seats, '丙')).toEqual([])
    }
    const [config] = await select(host, 'SELECT isolated_ids FROM seating_rule_configs WHERE class_id = $1', [classes.main])
    expect(config.isolated_ids).toBe(JSON.stringify([ids['丙']]))

    await seating.openRules()
    await seating.drawer.getByTestId('exclusion-row').getByRole('button', { name: '移除' }).click()
    await expect.poll(() => seating.exclusionRows()).toEqual([])
    await seating.drawer.getByRole('button', { name: '移除 丙' }).click()
    expect(await seating.drawer.textContent()).toContain('无')
    await seating.drawer.getByRole('button', { name: '保存规则' }).click()
    await seating.drawer.waitFor({ state: 'detached' })
    expect(await select(host, 'SELECT id FROM exclusions WHERE class_id = $1', [classes.main])).toEqual([])
    const [cleared] = await select(host, 'SELECT isolated_ids FROM seating_rule_configs WHERE class_id = $1', [classes.main])
    expect(cleared.isolated_ids).toBe('[]')
  })

  it('refuses the same student twice with the repository\'s message', async () => {
    await seating.openRules()
    // The drawer's scrim is black at 30 % (mixed as the stylesheet mixes its
    // colours), not the dialogs' brown.
    const scrim = seating.page.getByTestId('drawer-scrim')
    expect(await scrim.evaluate((element) => getComputedStyle(element).backgroundColor)).toBe('oklab(0 0 0 / 0.3)')
    await seating.chooseInDrawer('学生 A', '乙')
    await seating.chooseInDrawer('学生 B', '乙')
    await seating.drawer.getByRole('button', { name: '添加打散对' }).click()
    await seating.notice('不能将同一学生设为打散对')
    expect(await seating.exclusionRows()).toEqual([])
    await seating.drawer.getByRole('button', { name: '关闭' }).click()
    await seating.drawer.waitFor({ state: 'detached' })
  })
})

describe('the group layout', () => {
  it('refuses inputs the engine must not see, and areas that do not fit, changing nothing', async () => {
    await seating.open(host.origin, classes.narrow)
    await seating.chooseLayout('小组式')
    await browser.page.getByText('设置每组人数与每排列数后，点击「生成小组座位」').waitFor()
    const size = browser.page.getByLabel('每组人数')
    const columns = browser.page.getByLabel('每排小组数')
    await size.fill('')
    await seating.press('生成小组座位')
    await seating.notice('每组人数须为 2 到 20 的整数')
    await size.fill('6')
    await seating.press('生成小组座位')
    await seating.notice('座位区域不足：需要 5 列，当前仅 3 列')
    await size.fill('2')
    await columns.fill('1')
    await seating.press('生成小组座位')
    await seating.notice('座位区域不足：需要 5 行，当前仅 2 行')
    await columns.fill('7')
    await seating.press('生成小组座位')
    await seating.notice('每排小组数须为 1 到 6 的整数')
    expect(await browser.page.getByText('设置每组人数与每排列数后，点击「生成小组座位」').count()).toBe(1)
    expect(await seating.button('保存记录').count()).toBe(0)
  })

  it('lays out areas, swaps across groups, saves, and exports the area chart', async () => {
    await seating.open(host.origin, classes.main)
    await seating.chooseLayout('小组式')
    await browser.page.getByLabel('每组人数').fill('3')
    await browser.page.getByLabel('每排小组数').fill('2')
    await seating.press('生成小组座位')
    await seating.notice('已生成小组式座位表')
    await browser.page.getByText('未保存', { exact: true }).waitFor()
    const before = await seating.seats()
    // Groups of 3 on 4 columns: areas 1 wide, at columns 0 and 2, 3 rows high.
    expect(before['0,0']).toMatch(/^1组/)
    expect(before['0,2']).toMatch(/^2组/)
    expect(before['0,1']).toBe('')
    await seating.swap([1, 0], [1, 2])
    await seating.notice('已交换座位')
    await expect.poll(async () => (await seating.seats())['1,0']).toBe(before['1,2'])

    await seating.saveAs('小组座位')
    await seating.notice('已保存记录「小组座位」')
    expect(await browser.page.getByText('未保存', { exact: true }).count()).toBe(0)
    const [saved] = await recordsNamed('小组座位')
    const areas = JSON.parse(saved.seats as string)
    expect(areas.layout).toBe('group')
    expect(areas.areas.map((area: { group: number }) => area.group)).toEqual([1, 2])
    expect(JSON.parse(saved.rules_snapshot as string).group).toEqual({
      groupSize: 3,
      layoutCols: 2,
      strategy: 'random',
      remainder: 'new_group',
    })

    const path = join(exportFolder, '小组座位表.xlsx')
    await queueDialogAnswers(host, { save: [path] })
    await seating.press('导出 Excel')
    await seating.notice('小组座位表已导出')
    const cells = workbookRows(path).flat()
    expect(cells.some((cell) => /^第 1 组·/.test(cell))).toBe(true)
    expect(cells.some((cell) => /^第 2 组·/.test(cell))).toBe(true)
    expect(cells.some((cell) => cell.includes('<b>甲</b>'))).toBe(true)
  })

  it('shows gender dots instead of names when asked', async () => {
    await browser.page.getByLabel('显示姓名').uncheck()
    expect(Object.values(await seating.seats()).join('')).not.toMatch(/[甲乙丙丁戊己]/)
    expect(await browser.page.locator('[data-seat] .gender-dot').count()).toBe(6)
    await browser.page.getByLabel('显示姓名').check()
  })
})

describe('the page', () => {
  it('raised no script error', () => {
    expect(pageErrors).toEqual([])
  })
})
