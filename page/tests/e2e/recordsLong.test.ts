// A long list of saved records: only the rows near the view are drawn, yet
// every record can be reached by scrolling, opened and found again after the
// class filter is cleared.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Locator } from 'playwright-core'
import { openBrowser, type BrowserSession } from '../testing/browser'
import { addClass, execute, loadDatabase } from '../testing/hostSql'
import { startTestHost, type RunningTestHost } from '../testing/testHost'
import { RecordsPageObject } from './pages/RecordsPageObject'

const count = 400
// Some names wrap onto several lines, so rows differ in height.
const longName = (n: number) => `第${n}次排座：${'期中考试后按身高与视力重新调整座位'.repeat(6)}`
const nameOf = (n: number) => (n % 37 === 0 ? longName(n) : `第${n}次排座`)

let host: RunningTestHost
let browser: BrowserSession
let records: RecordsPageObject
let classIds: number[]
const pageErrors: string[] = []

// Record n (1 is the oldest) belongs to the first class when n is odd.
async function addRecords(): Promise<void> {
  const values: unknown[] = []
  const rows: string[] = []
  for (let n = 1; n <= count; n++) {
    const at = new Date(Date.parse('2024-09-01T00:00:00.000Z') + n * 3600000).toISOString()
    values.push(classIds[n % 2 === 1 ? 0 : 1], nameOf(n), '{}', '[]', at)
    const p = (n - 1) * 5
    rows.push(`($${p + 1}, $${p + 2}, $${p + 3}, $${p + 4}, $${p + 5})`)
  }
  await execute(host, `INSERT INTO seating_records (class_id, name, rules_snapshot, seats, created_at) VALUES ${rows.join(', ')}`, values)
}

const scroller = () => browser.page.locator('main')
const scrollTo = (where: 'top' | 'bottom') =>
  scroller().evaluate((main, end) => (main.scrollTop = end === 'top' ? 0 : main.scrollHeight), where)

// The drawn rows stand one under the other, 8 px apart, none over another.
async function expectRowsInColumn(rows: Locator): Promise<void> {
  const boxes = await rows.evaluateAll((elements) => elements.map((e) => e.getBoundingClientRect().toJSON() as DOMRect))
  for (let i = 1; i < boxes.length; i++) expect(boxes[i].top - boxes[i - 1].bottom).toBeCloseTo(8, 0)
}

beforeAll(async () => {
  host = await startTestHost()
  await loadDatabase(host)
  classIds = [await addClass(host, { name: '四年级1班' }), await addClass(host, { name: '四年级2班' })]
  await addRecords()
  browser = await openBrowser()
  browser.page.on('pageerror', (error) => pageErrors.push(error.message))
  records = new RecordsPageObject(browser.page)
  await browser.page.goto(host.origin)
  await records.open()
  await records.row(nameOf(count)).waitFor()
})

afterAll(async () => {
  await browser?.close()
  await host?.stop()
})

describe('a long list of records', () => {
  it('draws only the rows near the view, newest first', async () => {
    const drawn = await records.rows.count()
    expect(drawn).toBeGreaterThan(5)
    expect(drawn).toBeLessThan(60)
    expect((await records.rowNames()).slice(0, 3)).toEqual([nameOf(400), nameOf(399), nameOf(398)])
  })

  it('reaches the oldest record by scrolling and opens it in its class', async () => {
    await scrollTo('bottom')
    const oldest = records.row(nameOf(1))
    await oldest.waitFor()
    expect(await oldest.textContent()).toContain('四年级1班 · 2024-09-01 09:00')
    await expectRowsInColumn(records.rows)
    await oldest.click()
    await expect.poll(() => browser.page.url()).toMatch(new RegExp(`#/class/${classIds[0]}\\?recordId=\\d+$`))
    await records.open()
    await records.row(nameOf(count)).waitFor()
  })

  it('keeps long names whole at every depth of the list', async () => {
    const wrapped = records.row(nameOf(37 * 5))
    await scroller().evaluate((main) => (main.scrollTop = main.scrollHeight * 0.53))
    await wrapped.waitFor()
    await wrapped.scrollIntoViewIfNeeded()
    expect(await wrapped.textContent()).toContain(longName(37 * 5))
    expect((await wrapped.boundingBox())!.height).toBeGreaterThan(90)
    await expectRowsInColumn(records.rows)
  })

  it('narrows to one class and, cleared, shows every record again', async () => {
    await scrollTo('top')
    await records.classFilter.selectOption({ label: '四年级2班' })
    await expect.poll(async () => (await records.rowNames())[0]).toBe(nameOf(400))
    expect(await records.rows.filter({ hasText: '四年级1班' }).count()).toBe(0)
    await scrollTo('bottom')
    await records.row(nameOf(2)).waitFor()

    await records.classFilter.selectOption({ label: '全部班级' })
    await scrollTo('top')
    await expect.poll(async () => (await records.rowNames()).slice(0, 2)).toEqual([nameOf(400), nameOf(399)])
    await scrollTo('bottom')
    await records.row(nameOf(1)).waitFor()
  })

  it('raised no script error', () => {
    expect(pageErrors).toEqual([])
  })
})
