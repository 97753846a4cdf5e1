// The first import and the first export after the page starts, in Chromium
// against the test host. The workbook code loads when it is first used, so
// the first of each carries that load; the second in the same page is the
// same work with the code in memory. Each round starts the page afresh with
// the browser's cache off, as a new window starts. The scripted dialogs
// answer at once, so nothing hides the load behind a teacher's picking.
//   bash scripts/bench-workspace.sh   (runs this file after the class entry)
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { afterAll, beforeAll, describe, it } from 'vitest'
import { openBrowser, type BrowserSession } from '../../testing/browser'
import { addClass, execute, loadDatabase } from '../../testing/hostSql'
import { startTestHost, type RunningTestHost } from '../../testing/testHost'
import { queueDialogAnswers } from '../../testing/scriptedDialogs'

const rounds = 11
const roster = fileURLToPath(new URL('../../../exchange/fixtures/roster-70.xlsx', import.meta.url))
const figures: Record<string, number[]> = { 'first import': [], 'second import': [], 'first export': [], 'second export': [] }

let host: RunningTestHost
let browser: BrowserSession
let exports: string
let classId = 0
let recordId = 0

beforeAll(async () => {
  host = await startTestHost()
  await loadDatabase(host)
  classId = await addClass(host, { name: '一班', rows: 2, cols: 2 })
  const student = await execute(host, 'INSERT INTO students (class_id, student_no, name, gender) VALUES ($1, $2, $3, $4)', [
    classId, '1', '沈一', 'female',
  ])
  const rules = { classId, sortRule: 'height_asc', focusFrontEnabled: true, genderAlternate: true, isolatedIds: [], showName: true }
  recordId = await execute(host, 'INSERT INTO seating_records (class_id, name, rules_snapshot, seats) VALUES ($1, $2, $3, $4)', [
    classId, '基准', JSON.stringify(rules), JSON.stringify([{ row: 1, col: 1, student_id: student }]),
  ])
  exports = mkdtempSync(join(tmpdir(), 'quillane-first-workbook-'))
  browser = await openBrowser()
  const cdp = await browser.context.newCDPSession(browser.page)
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true })
})

afterAll(async () => {
  const median = (values: number[]) => {
    const sorted = [...values].sort((a, b) => a - b)
    const middle = Math.floor(sorted.length / 2)
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
  }
  for (const [name, values] of Object.entries(figures)) {
    if (values.length === 0) continue
    console.log(`in page, ${name}: median ${median(values).toFixed(1)} ms over ${values.length} fresh starts`)
  }
  await browser?.close()
  await host?.stop()
  if (exports) rmSync(exports, { recursive: true, force: true })
})

/** Milliseconds in the page from a click on `button` until `done` names a new element. */
function timeClick(button: string, done: { selector: string; text: string }): Promise<number> {
  return browser.page.evaluate(
    ({ button, done }) =>
      new Promise<number>((resolve) => {
        const count = () => [...document.querySelectorAll(done.selector)].filter((e) => e.textContent?.includes(done.text)).length
        const before = count()
        const target = [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === button)!
        const start = performance.now()
        const observer = new MutationObserver(() => {
          if (count() <= before) return
          observer.disconnect()
          resolve(performance.now() - start)
        })
        observer.observe(document.body, { subtree: true, childList: true, characterData: true })
        target.click()
      }),
    { button, done },
  )
}

async function startAt(hash: string, ready: string) {
  await browser.page.goto('about:blank')
  await browser.page.goto(`${host.origin}/${hash}`)
  await browser.page.getByText(ready).first().waitFor()
}

async function importOnce(): Promise<number> {
  const page = browser.page
  await page.getByRole('button', { name: 'Excel 导入' }).click()
  await page.getByRole('dialog', { name: 'Excel 导入学生' }).waitFor()
  await queueDialogAnswers(host, { open: [roster] })
  const ms = await timeClick('选择 Excel 文件', { selector: '[role="dialog"]', text: '解析到 70 行有效数据' })
  await page.getByRole('dialog').getByRole('button', { name: '取消' }).click()
  await page.getByRole('dialog').waitFor({ state: 'detached' })
  return ms
}

async function exportOnce(round: number, which: number): Promise<number> {
  await queueDialogAnswers(host, { save: [join(exports, `座位表-${round}-${which}.xlsx`)] })
  return timeClick('导出 Excel', { selector: '[data-sonner-toast]', text: '座位表已导出' })
}

describe('the first import and export after a start (Chromium, test host)', () => {
  it('imports a 70-student workbook, first and second', async () => {
    for (let round = 0; round < rounds; round++) {
      await startAt(`#/class/${classId}`, '沈一')
      figures['first import'].push(await importOnce())
      figures['second import'].push(await importOnce())
    }
  })

  it('exports a grid chart, first and second', async () => {
    for (let round = 0; round < rounds; round++) {
      await startAt(`#/class/${classId}?recordId=${recordId}`, '导出 Excel')
      figures['first export'].push(await exportOnce(round, 1))
      figures['second export'].push(await exportOnce(round, 2))
    }
  })
})
