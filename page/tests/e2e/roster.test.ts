// A teacher keeps a class's roster: by hand, from a workbook, and deleting
// several students at once; and opens the class page from saved records.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { openBrowser, type BrowserSession } from '../testing/browser'
import { addClass, execute, loadDatabase, select } from '../testing/hostSql'
import { forgetDialogs, queueDialogAnswers, recordedDialogs } from '../testing/scriptedDialogs'
import { startTestHost, type RunningTestHost } from '../testing/testHost'
import { ClassPageObject } from './pages/ClassPageObject'
import { hostileWorkbooks } from '../../exchange/testing/hostileWorkbooks'
import { workbookOf } from '../../exchange/testing/fixtures'

let host: RunningTestHost
let browser: BrowserSession
let classPage: ClassPageObject
let classId: number
const pageErrors: string[] = []

const workbook = (name: string) => fileURLToPath(new URL(`../../exchange/fixtures/${name}`, import.meta.url))
// Made before the host starts: making them takes seconds on a busy machine,
// and a pause that long between two calls to the host can meet a kept-alive
// connection the host has just closed.
const hostileBytes = hostileWorkbooks.map(({ make }) => make())

async function studentCount(id: number): Promise<number> {
  const rows = await select(host, 'SELECT COUNT(*) AS cnt FROM students WHERE class_id = $1', [id])
  return Number(rows[0].cnt)
}

beforeAll(async () => {
  host = await startTestHost()
  await loadDatabase(host)
  classId = await addClass(host, { name: '三年级1班', rows: 6, cols: 8 })
  browser = await openBrowser()
  browser.page.on('pageerror', (error) => pageErrors.push(error.message))
  classPage = new ClassPageObject(browser.page, host.origin)
  await browser.page.goto(host.origin)
})

afterAll(async () => {
  await browser?.close()
  await host?.stop()
})

describe('keeping the roster by hand', () => {
  it('opens the class from its card with an empty roster', async () => {
    await browser.page.getByTestId('class-card').filter({ hasText: '三年级1班' }).click()
    await classPage.emptyLine.waitFor()
    expect(await classPage.heading.textContent()).toBe('三年级1班')
    expect((await classPage.sizeLine.textContent())?.trim()).toBe('6 行 × 8 列 · 共 0 人')
    expect(await classPage.activeTab()).toBe('名单')
    expect(await classPage.banner.count()).toBe(0)
  })

  it('adds a student with every field', async () => {
    await classPage.addStudent({
      studentNo: ' 20240102 ', name: '张三', gender: '女', heightCm: '165', score: '92.5', focusFront: true, note: '  近视  ',
    })
    await classPage.notice('学生已添加').waitFor()
    expect(await classPage.cells('张三')).toEqual(['20240102', '张三', '女', '165', '92.5', '是', '近视'])
    expect((await classPage.sizeLine.textContent())?.trim()).toBe('6 行 × 8 列 · 共 1 人')
    expect(await classPage.emptyLine.count()).toBe(0)
  })

  it('refuses what the repository refuses, with its text in the banner and the dialog still open', async () => {
    await browser.page.getByRole('button', { name: '添加学生' }).click()
    const cases = [
      { values: { studentNo: '', name: '李四' }, refusal: '学号不能为空' },
      { values: { studentNo: '20240103', heightCm: '170.5' }, refusal: '身高必须为正整数（cm）' },
      { values: { studentNo: '20240102', heightCm: '' }, refusal: '学号 20240102 在该班级中已存在' },
    ]
    for (const { values, refusal } of cases) {
      await classPage.fillStudentForm(values)
      await classPage.pressSave()
      await expect.poll(() => classPage.banner.textContent()).toBe(refusal)
      expect(await classPage.studentDialog.isVisible()).toBe(true)
      expect(await classPage.studentDialog.getByLabel('姓名 *').inputValue()).toBe('李四')
    }
    // Fixed, it goes in and the next reload clears the banner.
    await classPage.fillStudentForm({ studentNo: '20240101', score: '0' })
    await classPage.pressSave()
    await classPage.studentDialog.waitFor({ state: 'detached' })
    expect(await classPage.banner.count()).toBe(0)
    expect(await classPage.names()).toEqual(['李四', '张三'])
    expect(await classPage.cells('李四')).toEqual(['20240101', '李四', '男', '—', '0', '', ''])
  })

  it('edits a student: the form holds what is stored, an emptied height is stored as none', async () => {
    await classPage.row('张三').getByRole('button', { name: '编辑' }).click()
    const dialog = browser.page.getByRole('dialog', { name: '编辑学生' })
    await dialog.waitFor()
    expect(await dialog.getByLabel('身高(cm)').inputValue()).toBe('165')
    expect(await dialog.getByLabel('备注').inputValue()).toBe('近视')
    await classPage.fillStudentForm({ name: '张三丰', heightCm: '', note: '   ' })
    await classPage.pressSave()
    await dialog.waitFor({ state: 'detached' })
    await classPage.notice('学生已更新').waitFor()
    expect(await classPage.cells('张三丰')).toEqual(['20240102', '张三丰', '女', '—', '92.5', '是', ''])
    const [stored] = await select(host, 'SELECT height_cm, note FROM students WHERE student_no = $1', ['20240102'])
    expect(stored).toEqual({ height_cm: null, note: null })
  })

  it('shows names and notes with markup as text', async () => {
    await classPage.addStudent({ studentNo: '20240109', name: '<img src=x onerror="document.title=1">王五', note: '<b>粗</b>' })
    const row = classPage.row('<img src=x onerror="document.title=1">王五')
    expect(await row.count()).toBe(1)
    expect(await classPage.rows.locator('img, b').count()).toBe(0)
    expect((await classPage.cells('<img src=x onerror="document.title=1">王五'))[6]).toBe('<b>粗</b>')
  })
})

describe('importing from a workbook', () => {
  it('imports a roster written by LibreOffice, picked through the open dialog', async () => {
    await forgetDialogs(host)
    await queueDialogAnswers(host, { open: [workbook('roster-reordered.xlsx')] })
    await classPage.pickWorkbook()
    await classPage.importDialog.getByText('解析到 3 行有效数据').waitFor()
    expect(await classPage.importDialog.textContent()).toContain('已选择：roster-reordered.xlsx')
    const [asked] = (await recordedDialogs(host)).requests
    expect(asked).toMatchObject({ kind: 'open', filters: [{ name: 'Excel', extensions: ['xlsx', 'xls'] }] })
    await classPage.confirmImportButton.click()
    await classPage.importDialog.waitFor({ state: 'detached' })
    await classPage.notice('成功导入 3 名学生').waitFor()
    await expect.poll(() => studentCount(classId)).toBe(6)
    expect(await classPage.cells('韩二')).toEqual(['1', '韩二', '男', '—', '78.25', '', ''])
  })

  it('lists the bad rows of a workbook and offers no confirm button', async () => {
    await queueDialogAnswers(host, { open: [workbook('roster-mixed.xlsx')] })
    await classPage.pickWorkbook()
    await classPage.importDialog.getByText('行存在错误').waitFor()
    const errors = await classPage.importErrors.allTextContents()
    expect(errors).toHaveLength(11)
    expect(errors[0]).toBe('第 5 行：性别「M」无效，只能填男或女')
    expect(errors[10]).toBe('第 15 行：学号 20240101 在文件中重复')
    expect(await classPage.importDialog.textContent()).toContain('解析到 4 行有效数据，11 行存在错误')
    expect(await classPage.confirmImportButton.count()).toBe(0)
  })

  it('shows a file that is no workbook in the red box, replacing the list', async () => {
    await queueDialogAnswers(host, { open: [workbook('not-a-workbook.xlsx')] })
    await classPage.pickWorkbook()
    await classPage.importDialog.getByRole('alert').getByText('无法解析该文件，请确认为有效的 Excel 文件').waitFor()
    // The box sits 12 px from its text at the sides, 8 px above and below.
    expect(await classPage.importDialog.getByRole('alert').evaluate((box) => getComputedStyle(box).padding)).toBe('8px 12px')
    expect(await classPage.importErrors.count()).toBe(0)
    expect(await classPage.importDialog.textContent()).toContain('已选择：not-a-workbook.xlsx')
  })

  describe('workbooks far larger inside than any roster, or damaged within', () => {
    let folder: string
    beforeAll(() => {
      folder = mkdtempSync(join(tmpdir(), 'quillane-hostile-'))
    })
    afterAll(() => rmSync(folder, { recursive: true, force: true }))

    async function pick(name: string, bytes: Uint8Array): Promise<void> {
      const path = join(folder, name)
      writeFileSync(path, bytes)
      await queueDialogAnswers(host, { open: [path] })
      await classPage.pickWorkbook()
      await classPage.importDialog.getByText(`已选择：${name}`).waitFor()
    }

    it.each(hostileWorkbooks.map(({ name }, i) => [name, i] as const))(
      '%s: answered in the red box',
      async (_, i) => {
        await pick(`hostile-${i}.xlsx`, hostileBytes[i])
        await classPage.importDialog.getByRole('alert').getByText('无法解析该文件，请确认为有效的 Excel 文件').waitFor()
      },
    )

    it('lists 100 of 2,500 bad rows, with the count of the rest', async () => {
      const badRows = Array.from({ length: 2500 }, (_, i) => [String(i + 1), `学生${i + 1}`, 'M'])
      await pick('bad-rows.xlsx', workbookOf([['学号', '姓名', '性别'], ...badRows]))
      await classPage.importDialog.getByText('解析到 0 行有效数据，2500 行存在错误').waitFor()
      const listed = await classPage.importErrors.allTextContents()
      expect(listed).toHaveLength(101)
      expect(listed[99]).toBe('第 101 行：性别「M」无效，只能填男或女')
      expect(listed[100]).toBe('另有 2400 行错误未显示')
    })

    it('lists a name the host cannot store as the error of its row, before any import', async () => {
      const rows = Array.from({ length: 40 }, (_, i) => [String(i + 1), `学生${i + 1}`, '女'])
      await pick('lone-surrogate.xls', workbookOf([['学号', '姓名', '性别'], ...rows, ['41', '张\ud800三', '男']], 'biff8'))
      await classPage.importDialog.getByText('解析到 40 行有效数据，1 行存在错误').waitFor()
      expect(await classPage.importErrors.allTextContents()).toEqual(['第 42 行：姓名含有无法保存的字符'])
      expect(await classPage.confirmImportButton.count()).toBe(0)
    })
  })

  it('shows the class limit as row 0 after confirming, and stores nothing', async () => {
    await queueDialogAnswers(host, { open: [workbook('roster-70.xlsx')] })
    await classPage.pickWorkbook()
    await classPage.confirmImportButton.filter({ hasText: '确认导入 70 人' }).click()
    await classPage.importErrors.first().waitFor()
    expect(await classPage.importErrors.allTextContents()).toEqual(['第 0 行：导入后总数 76 超过单班上限 70 人'])
    expect(await classPage.importDialog.textContent()).toContain('解析到 70 行有效数据，1 行存在错误')
    expect(await classPage.confirmImportButton.count()).toBe(0)
    expect(await studentCount(classId)).toBe(6)
  })

  it('opens empty again after closing', async () => {
    await classPage.importDialog.getByRole('button', { name: '取消' }).click()
    await classPage.importDialog.waitFor({ state: 'detached' })
    await browser.page.getByRole('button', { name: 'Excel 导入' }).click()
    await classPage.importDialog.waitFor()
    expect(await classPage.importDialog.textContent()).not.toContain('已选择')
    expect(await classPage.importDialog.textContent()).not.toContain('解析到')
    await classPage.importDialog.getByRole('button', { name: '关闭' }).click()
    await classPage.importDialog.waitFor({ state: 'detached' })
  })
})

describe('deleting ticked students', () => {
  it('deletes three ticked students and their pairs', async () => {
    const [a, b] = await select(host, 'SELECT id FROM students WHERE name IN ($1, $2) ORDER BY id', ['沈一', '杨三'])
    await execute(host, 'INSERT INTO exclusions (class_id, student_a_id, student_b_id) VALUES ($1, $2, $3)', [classId, a.id, b.id])
    await classPage.tick('沈一', '杨三', '张三丰')
    expect((await classPage.deleteTickedButton.textContent())?.trim()).toBe('删除所选（3）')
    await classPage.deleteTickedButton.click()
    expect(await classPage.deleteDialog.textContent()).toContain('确认删除所选 3 名学生？该操作会同步删除相关的打散规则。')
    await classPage.deleteDialog.getByRole('button', { name: '删除', exact: true }).click()
    await classPage.deleteDialog.waitFor({ state: 'detached' })
    await classPage.notice('已删除 3 名学生').waitFor()
    expect(await classPage.names()).toEqual(['韩二', '李四', '<img src=x onerror="document.title=1">王五'])
    expect(await classPage.deleteTickedButton.count()).toBe(0)
    expect(await select(host, 'SELECT id FROM exclusions WHERE class_id = $1', [classId])).toEqual([])
  })
})

describe('entering the class page', () => {
  const records: Record<string, string> = {}

  beforeAll(async () => {
    const [student] = await select(host, 'SELECT id FROM students WHERE class_id = $1 LIMIT 1', [classId])
    const add = (seats: string, rulesSnapshot = '{"showName":true}') =>
      execute(host, 'INSERT INTO seating_records (class_id, name, rules_snapshot, seats) VALUES ($1, $2, $3, $4)', [
        classId, '记录', rulesSnapshot, seats,
      ]).then(String)
    records.grid = await add(JSON.stringify([{ row: 1, col: 1, student_id: student.id }]))
    records.area = await add(JSON.stringify({ layout: 'group', areas: [] }))
    records.grouping = await add(JSON.stringify({ groups: [[student.id]] }))
    records.unreadable = await add('not json')
    records.deleted = await add('[]')
    await execute(host, 'DELETE FROM seating_records WHERE id = $1', [Number(records.deleted)])
  })

  it.each([
    { kind: 'grid', tab: '排座表' },
    { kind: 'area', tab: '排座表' },
    { kind: 'grouping', tab: '分组' },
    { kind: 'unreadable', tab: '名单' },
    { kind: 'deleted', tab: '名单' },
    { kind: '0', tab: '名单' },
    { kind: 'abc', tab: '名单' },
  ])('with the record "$kind" shows the tab "$tab"', async ({ kind, tab }) => {
    await classPage.enter(classId, records[kind] ?? kind)
    expect(await classPage.activeTab()).toBe(tab)
    expect(await classPage.heading.textContent()).toBe('三年级1班')
  })

  it('keeps the roster from the records page, and shows it on the roster tab', async () => {
    await classPage.enter(classId, records.grouping)
    await expect.poll(() => classPage.activeTab()).toBe('分组')
    await classPage.tab('名单').click()
    await expect.poll(() => classPage.names()).toEqual(['韩二', '李四', '<img src=x onerror="document.title=1">王五'])
  })

  it.each(['abc', '999'])('with a route id "%s" of no class shows "班级", no size and no roster, and writes nothing', async (id) => {
    const tables = ['classes', 'students', 'exclusions', 'seating_rule_configs', 'seating_records']
    const count = async () =>
      Promise.all(tables.map(async (table) => (await select(host, `SELECT COUNT(*) AS cnt FROM ${table}`))[0].cnt))
    const before = await count()
    await classPage.enter(id)
    await classPage.emptyLine.waitFor()
    expect(await classPage.heading.textContent()).toBe('班级')
    expect((await classPage.sizeLine.textContent())?.trim()).toBe('')
    expect(await count()).toEqual(before)
  })

  it('raised no script error', () => {
    expect(pageErrors).toEqual([])
  })
})
