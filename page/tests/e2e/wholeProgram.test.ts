// A teacher's term with the program, from an empty data folder: a class and
// its roster from a LibreOffice workbook, rules, a grid chart with a swap, a
// group-layout chart and a grouping, each saved, found again and exported;
// then a backup, the class deleted, the backup restored and everything back.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { isAdjacent } from '../../engine'
import { readWritten } from '../../exchange/testing/fixtures'
import classRoster from './fixtures/class-40.json'
import { openBrowser, type BrowserSession } from '../testing/browser'
import { select } from '../testing/hostSql'
import { startTestHost, type RunningTestHost } from '../testing/testHost'
import { forgetDialogs, queueDialogAnswers } from '../testing/scriptedDialogs'
import { ClassPageObject } from './pages/ClassPageObject'
import { GroupingTabObject } from './pages/GroupingTabObject'
import { HomePageObject } from './pages/HomePageObject'
import { RecordsPageObject } from './pages/RecordsPageObject'
import { SeatingPageObject } from './pages/SeatingPageObject'
import { SettingsPageObject } from './pages/SettingsPageObject'

const className = '五年级1班'
const rosterWorkbook = fileURLToPath(new URL('./fixtures/class-40.xlsx', import.meta.url))
const byStudentNo = [...classRoster].sort((a, b) => a.studentNo.localeCompare(b.studentNo))
const names = byStudentNo.map((student) => student.name)
// The rules: a pair kept apart, a student with no direct neighbours, highest score first.
const [pairA, pairB, isolated] = [names[0], names[1], names[7]]

let host: RunningTestHost
let browser: BrowserSession
let home: HomePageObject
let classPage: ClassPageObject
let seating: SeatingPageObject
let grouping: GroupingTabObject
let records: RecordsPageObject
let settings: SettingsPageObject
let folder: string
const pageErrors: string[] = []

// What was on screen when each record was saved.
const saved = {
  grid: { name: '期中排座', seats: {} as Record<string, string> },
  area: { name: '小组合作', seats: {} as Record<string, string> },
  grouping: { name: '', groups: [] as string[][] },
}

beforeAll(async () => {
  host = await startTestHost()
  browser = await openBrowser()
  browser.page.on('pageerror', (error) => pageErrors.push(error.message))
  home = new HomePageObject(browser.page)
  classPage = new ClassPageObject(browser.page, host.origin)
  seating = new SeatingPageObject(browser.page)
  grouping = new GroupingTabObject(browser.page)
  records = new RecordsPageObject(browser.page)
  settings = new SettingsPageObject(browser.page)
  folder = mkdtempSync(join(tmpdir(), 'quillane-term-'))
  await browser.page.goto(host.origin)
  await home.emptyState.waitFor()
})

afterAll(async () => {
  await browser?.close()
  await host?.stop()
  if (folder) rmSync(folder, { recursive: true, force: true })
})

async function openRecord(name: string): Promise<void> {
  await records.open()
  await records.row(name).click()
  await classPage.loaded()
}

async function exportTo(button: string, path: string, notice: string): Promise<(string | null)[][]> {
  await forgetDialogs(host)
  await queueDialogAnswers(host, { save: [path] })
  await browser.page.getByRole('button', { name: button, exact: true }).click()
  await browser.page.locator('[data-sonner-toast]').filter({ hasText: notice }).first().waitFor()
  return readWritten(new Uint8Array(readFileSync(path))).cells
}

/** The names a chart block shows, area corners without their group badge. */
function namesIn(cells: (string | null)[][]): string[] {
  return cells
    .flat()
    .filter((cell): cell is string => !!cell && cell !== '讲台')
    .map((cell) => cell.replace(/^第 \d+ 组·?/, ''))
    .filter(Boolean)
    .sort()
}

describe('a term with the program', () => {
  it('creates a class in an empty data folder', async () => {
    await home.createClass({ name: className, rows: '8', cols: '11' })
    await home.card(className).waitFor()
  })

  it('imports the roster of 40 students from a LibreOffice workbook', async () => {
    await home.card(className).click()
    await classPage.loaded()
    await queueDialogAnswers(host, { open: [rosterWorkbook] })
    await classPage.pickWorkbook()
    await classPage.confirmImportButton.filter({ hasText: '确认导入 40 人' }).click()
    await classPage.notice('成功导入 40 名学生').first().waitFor()
    await expect.poll(() => classPage.names()).toEqual(names)
    // Leading zeros stay, and markup in a name is shown as typed.
    expect((await classPage.cells(names[7])).slice(0, 3)).toEqual([byStudentNo[7].studentNo, '<b>赵雨桐</b>', '女'])
    await expect.poll(() => classPage.sizeLine.textContent()).toContain('共 40 人')
  })

  it('sets a pair, an isolated student and a sort rule in the rule drawer', async () => {
    await classPage.tab('排座表').click()
    await seating.openRules()
    await seating.chooseInDrawer('学生 A', pairA)
    await seating.chooseInDrawer('学生 B', pairB)
    await seating.drawer.getByRole('button', { name: '添加打散对' }).click()
    await expect.poll(() => seating.exclusionRows()).toEqual([`${pairA} ↔ ${pairB}`])
    await seating.chooseInDrawer('选择学生', isolated)
    await seating.drawer.getByRole('button', { name: '添加隔离学生' }).click()
    await expect.poll(() => seating.isolatedChips()).toEqual([isolated])
    await seating.drawer.getByRole('radio', { name: '成绩从高到低' }).check()
    await seating.drawer.getByRole('button', { name: '保存规则' }).click()
    await seating.notice('规则已保存')
    await seating.drawer.waitFor({ state: 'hidden' })
  })

  it('generates a grid chart under the rules, swaps two students and saves it', async () => {
    await seating.generate()
    const generated = await seating.seats()
    const cellOf = (name: string) => {
      const [row, col] = Object.entries(generated).find(([, text]) => text === name)![0].split(',').map(Number)
      return { row, col }
    }
    expect(isAdjacent(cellOf(pairA), cellOf(pairB))).toBe(false)
    const { row, col } = cellOf(isolated)
    for (const neighbour of [`${row - 1},${col}`, `${row + 1},${col}`, `${row},${col - 1}`, `${row},${col + 1}`]) {
      expect(generated[neighbour] ?? '空', `the isolated student's neighbour ${neighbour}`).toBe('空')
    }
    expect(await seating.banner.count()).toBe(0)

    const [first, second] = Object.keys(generated)
      .filter((cell) => generated[cell] !== '空')
      .map((cell) => cell.split(',').map(Number) as [number, number])
    await seating.swap(first, second)
    await seating.notice('已交换座位')
    saved.grid.seats = await seating.seats()
    expect(saved.grid.seats[first.join(',')]).toBe(generated[second.join(',')])
    expect(Object.values(saved.grid.seats).filter((text) => text !== '空').sort()).toEqual([...names].sort())
    await seating.saveAs(saved.grid.name)
    await seating.notice(`已保存记录「${saved.grid.name}」`)

    const [record] = await select(host, 'SELECT rules_snapshot FROM seating_records WHERE name = $1', [saved.grid.name])
    const rules = JSON.parse(String(record.rules_snapshot))
    expect(rules).toMatchObject({ sortRule: 'score_desc', showName: true })
    expect(rules.isolatedIds).toHaveLength(1)
  })

  it('switches to the group layout, generates and saves that chart', async () => {
    await seating.chooseLayout('小组式')
    await seating.generate()
    await seating.notice('已生成小组式座位表')
    saved.area.seats = await seating.seats()
    await seating.saveAs(saved.area.name)
    await seating.notice(`已保存记录「${saved.area.name}」`)
  })

  it('groups the class in the grouping tab and saves the groups', async () => {
    await grouping.open()
    await grouping.sizeInput.fill('5')
    await grouping.option('性别均衡').check()
    await grouping.generateButton.click()
    await grouping.notice('已生成分组').waitFor()
    // Balanced by gender, the group sizes follow the 20 boys and 20 girls.
    expect(await grouping.headCounts()).toEqual(['6 人', '6 人', '6 人', '6 人', '4 人', '4 人', '4 人', '4 人'])
    saved.grouping.groups = await grouping.groups()
    expect(saved.grouping.groups.flat().sort()).toEqual([...names].sort())
    await grouping.saveButton.click()
    // The automatic name: the date and time of the save.
    const notice = browser.page.locator('[data-sonner-toast]').filter({ hasText: /已保存记录「\d{4}-\d{2}-\d{2} \d{2}:\d{2} 排座」/ })
    await notice.waitFor()
    saved.grouping.name = /已保存记录「(.+)」/.exec((await notice.textContent()) ?? '')![1]
    await grouping.unsavedTag.waitFor({ state: 'detached' })
  })

  it('lists the three records and opens each with exactly what was saved', async () => {
    await records.open()
    await expect.poll(() => records.rowNames()).toEqual([saved.grouping.name, saved.area.name, saved.grid.name])

    await openRecord(saved.grid.name)
    expect(await classPage.activeTab()).toBe('排座表')
    expect(await seating.seats()).toEqual(saved.grid.seats)

    await openRecord(saved.area.name)
    expect(await seating.seats()).toEqual(saved.area.seats)

    await openRecord(saved.grouping.name)
    expect(await classPage.activeTab()).toBe('分组')
    await expect.poll(() => grouping.groups()).toEqual(saved.grouping.groups)
  })

  it('exports the three workbooks, whose cells hold what was saved', async () => {
    const groupRoster = await exportTo('导出 Excel', join(folder, '分组名单.xlsx'), '分组名单已导出')
    const rowOf = new Map(byStudentNo.map((s) => [s.name, [s.studentNo, s.name, s.gender === 'male' ? '男' : '女']]))
    expect(groupRoster).toEqual([
      ['组号', '学号', '姓名', '性别'],
      ...saved.grouping.groups.flatMap((group, n) => group.map((name) => [`第 ${n + 1} 组`, ...rowOf.get(name)!])),
    ])

    await openRecord(saved.grid.name)
    const grid = await exportTo('导出 Excel', join(folder, '座位表.xlsx'), '座位表已导出')
    expect(grid[0][0]).toBe('讲台')
    for (const [cell, name] of Object.entries(saved.grid.seats)) {
      const [row, col] = cell.split(',').map(Number)
      expect(grid[row]?.[col - 1] ?? '', `seat ${cell}`).toBe(name === '空' ? '' : name)
    }

    await openRecord(saved.area.name)
    const areas = await exportTo('导出 Excel', join(folder, '小组座位表.xlsx'), '小组座位表已导出')
    expect(namesIn(areas)).toEqual([...names].sort())
  })

  it('backs up, deletes the class, restores the backup and finds class, roster and records again', async () => {
    const backup = join(folder, '期末备份.db')
    await settings.open()
    await queueDialogAnswers(host, { save: [backup] })
    await settings.backupButton.click()
    await settings.notice('备份完成').first().waitFor()

    await home.navEntry('首页').click()
    await home.deleteClass(className)
    await home.emptyState.waitFor()
    await records.open()
    await records.emptyText.waitFor()

    await settings.open()
    await queueDialogAnswers(host, { open: [backup] })
    await settings.restoreButton.click()
    await settings.confirmRestore()
    await settings.notice('还原完成，已刷新数据').first().waitFor()

    await home.navEntry('首页').click()
    await home.card(className).click()
    await classPage.loaded()
    await expect.poll(() => classPage.names()).toEqual(names)
    await records.open()
    await expect.poll(() => records.rowNames()).toEqual([saved.grouping.name, saved.area.name, saved.grid.name])
    await openRecord(saved.grid.name)
    expect(await seating.seats()).toEqual(saved.grid.seats)
    await openRecord(saved.grouping.name)
    await expect.poll(() => grouping.groups()).toEqual(saved.grouping.groups)
  })

  it('keeps a deleted student in the saved charts as an empty seat and a bare id', async () => {
    const [{ id }] = await select(host, 'SELECT id FROM students WHERE name = $1', [pairA])
    await home.navEntry('首页').click()
    await home.card(className).click()
    await classPage.loaded()
    await classPage.tick(pairA)
    await classPage.deleteTicked()
    await classPage.notice('已删除 1 名学生').first().waitFor()

    await openRecord(saved.grid.name)
    const seatOfPairA = Object.keys(saved.grid.seats).find((cell) => saved.grid.seats[cell] === pairA)!
    await expect.poll(async () => (await seating.seats())[seatOfPairA]).toBe('空')
    await openRecord(saved.grouping.name)
    const withId = saved.grouping.groups.map((group) => group.map((name) => (name === pairA ? String(id) : name)))
    await expect.poll(() => grouping.groups()).toEqual(withId)
  })

  it('refuses to save into a class deleted on another screen, with a message and no stray record', async () => {
    const other = await browser.context.newPage()
    other.on('pageerror', (error) => pageErrors.push(error.message))
    const [{ id: recordId }] = await select(host, 'SELECT id FROM seating_records WHERE name = $1', [saved.grouping.name])
    const [{ class_id: classId }] = await select(host, 'SELECT class_id FROM seating_records WHERE id = $1', [recordId])
    await other.goto(`${host.origin}/#/class/${classId}?recordId=${recordId}`)
    const otherGrouping = new GroupingTabObject(other)
    await otherGrouping.cards.first().waitFor()

    await home.navEntry('首页').click()
    await home.deleteClass(className)
    await home.emptyState.waitFor()

    await otherGrouping.saveButton.click()
    await otherGrouping.notice('保存排座记录失败').waitFor()
    expect(await select(host, 'SELECT id FROM seating_records')).toEqual([])
    expect(await select(host, 'SELECT id FROM students')).toEqual([])
    await other.close()
  })

  it('raised no script error', () => {
    expect(pageErrors).toEqual([])
  })
})
