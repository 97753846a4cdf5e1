// A teacher divides a class into groups, saves them, finds them again through
// the records page and exports the group roster.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { readWritten } from '../../exchange/testing/fixtures'
import { openBrowser, type BrowserSession } from '../testing/browser'
import { addClass, execute, loadDatabase } from '../testing/hostSql'
import { startTestHost, type RunningTestHost } from '../testing/testHost'
import { forgetDialogs, queueDialogAnswers, recordedDialogs } from '../testing/scriptedDialogs'
import { HomePageObject } from './pages/HomePageObject'
import { RecordsPageObject } from './pages/RecordsPageObject'
import { GroupingTabObject } from './pages/GroupingTabObject'

let host: RunningTestHost
let browser: BrowserSession
let home: HomePageObject
let records: RecordsPageObject
let grouping: GroupingTabObject
let folder: string
let classId: number
let savedGroups: string[][]
const pageErrors: string[] = []

const roster = [
  ['01', '赵一', 'male'],
  ['02', '钱二', 'female'],
  ['03', '孙三', 'male'],
  ['04', '李四', 'female'],
  ['05', '周五', 'male'],
  ['06', '吴六', 'female'],
  ['07', '<b>郑七</b>', 'male'],
] as const

beforeAll(async () => {
  host = await startTestHost()
  await loadDatabase(host)
  classId = await addClass(host, { name: '四年级3班' })
  for (const [studentNo, name, gender] of roster) {
    await execute(host, 'INSERT INTO students (class_id, student_no, name, gender) VALUES ($1, $2, $3, $4)', [
      classId,
      studentNo,
      name,
      gender,
    ])
  }
  folder = mkdtempSync(join(tmpdir(), 'quillane-groups-'))
  browser = await openBrowser()
  browser.page.on('pageerror', (error) => pageErrors.push(error.message))
  home = new HomePageObject(browser.page)
  records = new RecordsPageObject(browser.page)
  grouping = new GroupingTabObject(browser.page)
  await browser.page.goto(host.origin)
  await home.card('四年级3班').click()
  await grouping.open()
})

afterAll(async () => {
  await browser?.close()
  await host?.stop()
  if (folder) rmSync(folder, { recursive: true, force: true })
})

describe('grouping a class', () => {
  it('shows the hint until the first generation', async () => {
    await grouping.hint.waitFor()
    expect(await grouping.saveButton.count()).toBe(0)
    expect(await grouping.unsavedTag.count()).toBe(0)
  })

  it('refuses a group size outside 2 to 20', async () => {
    await grouping.sizeInput.fill('25')
    await grouping.generateButton.click()
    await grouping.notice('每组人数须为 2 到 20 的整数').waitFor()
    expect(await grouping.cards.count()).toBe(0)
  })

  it('deals the class into groups of 3 with the rest merged into the first group', async () => {
    await grouping.sizeInput.fill('3')
    await grouping.option('并入前组').check()
    await grouping.generateButton.click()
    await grouping.notice('已生成分组').waitFor()
    expect(await grouping.headCounts()).toEqual(['4 人', '3 人'])
    savedGroups = await grouping.groups()
    expect(savedGroups.flat().sort()).toEqual(roster.map(([, name]) => name).sort())
    await grouping.unsavedTag.waitFor()
  })

  it('saves the groups as a new record under the automatic name', async () => {
    await grouping.saveButton.click()
    await grouping.notice('已保存记录「').waitFor()
    await grouping.unsavedTag.waitFor({ state: 'detached' })
    expect(await grouping.notice('已保存记录「').textContent()).toMatch(/已保存记录「\d{4}-\d{2}-\d{2} \d{2}:\d{2} 排座」/)
  })

  it('opens the record again from the records page with the same groups and fresh inputs', async () => {
    await records.open()
    await expect.poll(() => records.rows.count()).toBe(1)
    await records.rows.first().click()
    await grouping.cards.first().waitFor()
    expect(await grouping.tab.getAttribute('aria-selected')).toBe('true')
    expect(await grouping.groups()).toEqual(savedGroups)
    expect(await grouping.unsavedTag.count()).toBe(0)
    expect(await grouping.sizeInput.inputValue()).toBe('6')
    expect(await grouping.option('随机分组').isChecked()).toBe(true)
    expect(await grouping.option('自成一组').isChecked()).toBe(true)
  })

  it('exports the group roster to the chosen file and opens it from the notice', async () => {
    const path = join(folder, '四年级3班-分组名单.xlsx')
    await forgetDialogs(host)
    await queueDialogAnswers(host, { save: [path] })
    await grouping.exportButton.click()
    const notice = grouping.notice('分组名单已导出')
    await notice.waitFor()

    const { sheetNames, cells } = readWritten(new Uint8Array(readFileSync(path)))
    expect(sheetNames).toEqual(['分组名单'])
    const byName = new Map<string, string[]>(roster.map(([studentNo, name, gender]) => [name, [studentNo, name, gender === 'male' ? '男' : '女']]))
    expect(cells).toEqual([
      ['组号', '学号', '姓名', '性别'],
      ...savedGroups.flatMap((group, index) => group.map((name) => [`第 ${index + 1} 组`, ...byName.get(name)!])),
    ])
    const [asked] = (await recordedDialogs(host)).requests
    expect(asked).toMatchObject({ kind: 'save', proposedName: '四年级3班-分组名单.xlsx' })

    await notice.getByRole('button', { name: '打开' }).click()
    await expect.poll(async () => (await recordedDialogs(host)).opened).toEqual([path])
  })

  it('raised no script error', () => {
    expect(pageErrors).toEqual([])
  })
})
