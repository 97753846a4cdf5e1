// A teacher looks through the saved charts of every class and deletes one.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { openBrowser, type BrowserSession } from '../testing/browser'
import { addClass, execute, loadDatabase } from '../testing/hostSql'
import { startTestHost, type RunningTestHost } from '../testing/testHost'
import { RecordsPageObject } from './pages/RecordsPageObject'
import { focused } from './testing/focus'

let host: RunningTestHost
let browser: BrowserSession
let records: RecordsPageObject
let firstClassId: number
let midtermId: number
const pageErrors: string[] = []

async function addRecord(classId: number, name: string, createdAt: string): Promise<number> {
  return execute(
    host,
    'INSERT INTO seating_records (class_id, name, rules_snapshot, seats, created_at) VALUES ($1, $2, $3, $4, $5)',
    [classId, name, '{}', '[]', createdAt],
  )
}

beforeAll(async () => {
  host = await startTestHost()
  await loadDatabase(host)
  firstClassId = await addClass(host, { name: '三年级1班' })
  const secondClassId = await addClass(host, { name: '三年级2班' })
  await addRecord(firstClassId, '开学排座', '2024-09-01T00:30:00.000Z')
  midtermId = await addRecord(firstClassId, '期中后调整', '2024-11-10T02:05:09.000Z')
  await addRecord(secondClassId, '二班分组', '2024-10-01T08:00:00.000Z')

  browser = await openBrowser()
  browser.page.on('pageerror', (error) => pageErrors.push(error.message))
  records = new RecordsPageObject(browser.page)
  await browser.page.goto(host.origin)
  await records.open()
})

afterAll(async () => {
  await browser?.close()
  await host?.stop()
})

describe('saved records', () => {
  it('lists the records of every class, newest first, with class and Shanghai time', async () => {
    await expect.poll(() => records.rowNames()).toEqual(['期中后调整', '二班分组', '开学排座'])
    expect(await records.row('期中后调整').textContent()).toContain('三年级1班 · 2024-11-10 10:05')
    expect(await records.row('二班分组').textContent()).toContain('三年级2班 · 2024-10-01 16:00')
    expect(await records.banner.count()).toBe(0)
  })

  it('narrows the list to one class and back', async () => {
    await records.classFilter.selectOption({ label: '三年级2班' })
    await expect.poll(() => records.rowNames()).toEqual(['二班分组'])
    await records.classFilter.selectOption({ label: '全部班级' })
    await expect.poll(() => records.rows.count()).toBe(3)
  })

  it('keeps a record when the delete dialog is cancelled', async () => {
    await records.askToDelete('开学排座')
    await records.closeDialogWith('取消')
    expect(await records.rows.count()).toBe(3)
    expect(browser.page.url()).toBe(`${host.origin}/#/records`)
  })

  it('deletes a record after the dialog, for good', async () => {
    await records.askToDelete('开学排座')
    expect(await records.dialog.textContent()).toContain('确认删除该排座记录？此操作不可恢复。')
    await records.dialog.getByRole('button', { name: '删除' }).click()
    await records.dialog.waitFor({ state: 'detached' })
    await browser.page.getByText('记录已删除').first().waitFor()
    await expect.poll(() => records.rowNames()).toEqual(['期中后调整', '二班分组'])

    // Coming back reads the database again: the record is gone there too.
    await browser.page.getByRole('navigation').getByRole('button', { name: '首页' }).click()
    await records.open()
    await expect.poll(() => records.rowNames()).toEqual(['期中后调整', '二班分组'])
  })

  it('opens a record in its class with the record in the address', async () => {
    await records.row('期中后调整').click()
    await expect.poll(() => browser.page.url()).toBe(`${host.origin}/#/class/${firstClassId}?recordId=${midtermId}`)
  })

  it('reaches a row with Tab and opens it with Space', async () => {
    const page = browser.page
    await records.open()
    await expect.poll(() => records.rowNames()).toEqual(['期中后调整', '二班分组'])
    await records.classFilter.focus()
    await page.keyboard.press('Tab')
    expect(await focused(page)).toEqual({ name: '期中后调整', inDialog: false })
    await page.keyboard.press('Tab')
    expect(await focused(page)).toEqual({ name: '删除记录', inDialog: false })
    await page.keyboard.press('Tab')
    expect(await focused(page)).toEqual({ name: '二班分组', inDialog: false })
    await page.keyboard.press('Shift+Tab')
    await page.keyboard.press('Shift+Tab')
    await page.keyboard.press('Space')
    await expect.poll(() => page.url()).toBe(`${host.origin}/#/class/${firstClassId}?recordId=${midtermId}`)
  })

  it('raised no script error', () => {
    expect(pageErrors).toEqual([])
  })
})
