// Long names at the narrowest window the program is used at, 1024 wide: each
// seat holds its whole content with "重点关注" shown and keeps the height of
// an empty seat, and the roster's headers keep one line while a long name
// wraps in its own cell.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { openBrowser, type BrowserSession } from '../testing/browser'
import { execute, loadDatabase } from '../testing/hostSql'
import { startTestHost, type RunningTestHost } from '../testing/testHost'
import { ClassPageObject } from './pages/ClassPageObject'
import { SeatingPageObject } from './pages/SeatingPageObject'

// A real name, 19 characters long.
const longName = '阿卜杜热合曼·买买提艾力·吐尔逊托合提'
const classes = [
  { label: '8 columns', rows: 6, cols: 8, podium: 'top', id: 0 },
  // The narrowest seats: the most columns, beside a side podium.
  { label: '15 columns beside the podium', rows: 4, cols: 15, podium: 'left', id: 0 },
]
// Every third student has the long name, every other one is marked.
const students = 30
const marked = students / 2

let host: RunningTestHost
let browser: BrowserSession
let seating: SeatingPageObject
let classPage: ClassPageObject

beforeAll(async () => {
  host = await startTestHost()
  await loadDatabase(host)
  for (const schoolClass of classes) {
    schoolClass.id = await execute(
      host,
      'INSERT INTO classes (name, row_count, col_count, layout_mode, podium_side) VALUES ($1, $2, $3, $4, $5)',
      [schoolClass.label, schoolClass.rows, schoolClass.cols, 'grid', schoolClass.podium],
    )
    for (let n = 1; n <= students; n++) {
      const name = `${n % 3 === 1 ? longName : n % 3 === 2 ? '欧阳娜娜' : '李华'}${n}`
      await execute(
        host,
        'INSERT INTO students (class_id, student_no, name, gender, height_cm, focus_front, note) VALUES ($1, $2, $3, $4, $5, $6, $7)',
        [schoolClass.id, String(n).padStart(2, '0'), name, n % 2 ? 'male' : 'female', 150 + n, n % 2, '备注'],
      )
    }
  }
  browser = await openBrowser()
  await browser.page.setViewportSize({ width: 1024, height: 760 })
  seating = new SeatingPageObject(browser.page)
  classPage = new ClassPageObject(browser.page, host.origin)
})

afterAll(async () => {
  await browser?.close()
  await host?.stop()
})

describe('long names at 1024 wide', () => {
  it.each(classes)('stay inside their seats with "重点关注" shown, $label', async ({ id }) => {
    await seating.open(host.origin, id)
    await seating.press('智能排座')
    await seating.settled()
    const drawn = await browser.page.locator('[data-seat]').evaluateAll((cells) => {
      const inside = (inner: DOMRect, outer: DOMRect) =>
        inner.left >= outer.left - 0.5 &&
        inner.right <= outer.right + 0.5 &&
        inner.top >= outer.top - 0.5 &&
        inner.bottom <= outer.bottom + 0.5
      const outside: string[] = []
      let tags = 0
      for (const cell of cells) {
        const box = cell.getBoundingClientRect()
        for (const part of cell.querySelectorAll('span')) {
          if (!inside(part.getBoundingClientRect(), box)) outside.push(`${cell.getAttribute('data-seat')}: ${part.textContent}`)
        }
        for (const tag of cell.querySelectorAll('span')) {
          if (tag.textContent === '重点关注' && tag.checkVisibility() && tag.getBoundingClientRect().height > 0) tags++
        }
      }
      return { outside, tags, heights: [...new Set(cells.map((cell) => cell.getBoundingClientRect().height))] }
    })
    expect(drawn).toEqual({ outside: [], tags: marked, heights: [56] })
  })

  it('keeps the roster headers on one line and wraps a long name in its cell', async () => {
    await classPage.enter(classes[0].id)
    const laidOut = await browser.page.locator('table').evaluate((table, name) => {
      // The lines a cell's text takes, as the browser laid it out.
      const lines = (cell: Element) => {
        const range = document.createRange()
        range.selectNodeContents(cell)
        return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size
      }
      const headers = [...table.querySelectorAll('th')].filter((cell) => cell.textContent !== '')
      const nameCell = [...table.querySelectorAll('td')].find((cell) => cell.textContent === name)!
      return { headers: headers.map((cell) => [cell.textContent, lines(cell)]), name: lines(nameCell) }
    }, `${longName}1`)
    expect(laidOut.headers).toEqual(['学号', '姓名', '性别', '身高(cm)', '成绩', '重点关注', '备注', '操作'].map((text) => [text, 1]))
    expect(laidOut.name).toBeGreaterThan(1)
  })
})
