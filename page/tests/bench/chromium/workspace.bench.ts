// Entering a class page in Chromium against the test host: from the change of
// address until a 70-student roster is in the table, and until a 70-seat grid
// chart record is read and its tab shown. Each entry alternates between two
// classes, so the table never shows the roster it already held.
import { afterAll, beforeAll, describe, it } from 'vitest'
import { openBrowser, type BrowserSession } from '../../testing/browser'
import { addClass, execute, loadDatabase, select } from '../../testing/hostSql'
import { startTestHost, type RunningTestHost } from '../../testing/testHost'

let host: RunningTestHost
let browser: BrowserSession
const classes: { id: number; name: string; firstStudent: string; recordId: number }[] = []
const inPage: Record<string, number[]> = { roster: [], record: [], 'roster query round trip': [] }
let entry = 0

async function addClassOf70(name: string) {
  const id = await addClass(host, { name, rows: 10, cols: 7 })
  const values: unknown[] = []
  const tuples = Array.from({ length: 70 }, (_, i) => {
    values.push(id, String(20250001 + i), `${name}生${String(i + 1).padStart(2, '0')}`, i % 2 ? 'female' : 'male', 150 + (i % 30), 60 + (i % 40))
    const at = i * 6
    return `($${at + 1}, $${at + 2}, $${at + 3}, $${at + 4}, $${at + 5}, $${at + 6})`
  })
  await execute(host, `INSERT INTO students (class_id, student_no, name, gender, height_cm, score) VALUES ${tuples.join(', ')}`, values)
  const students = await select(host, 'SELECT id FROM students WHERE class_id = $1 ORDER BY student_no', [id])
  const seats = students.map((student, i) => ({ row: Math.floor(i / 7) + 1, col: (i % 7) + 1, student_id: student.id }))
  const rules = { classId: id, sortRule: 'height_asc', focusFrontEnabled: true, genderAlternate: true, isolatedIds: [], showName: true }
  const recordId = await execute(host, 'INSERT INTO seating_records (class_id, name, rules_snapshot, seats) VALUES ($1, $2, $3, $4)', [
    id, '基准', JSON.stringify(rules), JSON.stringify(seats),
  ])
  classes.push({ id, name, firstStudent: `${name}生01`, recordId })
}

/** Milliseconds in the page from the change of address until `ready` holds. */
function timeEntry(hash: string, ready: { heading: string; firstStudent?: string; tab?: string }): Promise<number> {
  return browser.page.evaluate(
    ({ hash, ready }) =>
      new Promise<number>((resolve) => {
        const isReady = () => {
          if (document.querySelector('main h1')?.textContent !== ready.heading) return false
          if (ready.firstStudent) {
            const rows = document.querySelectorAll('[data-testid="student-row"]')
            return rows.length === 70 && rows[0].querySelectorAll('td')[2]?.textContent === ready.firstStudent
          }
          return document.querySelector('[role="tab"][aria-selected="true"]')?.textContent?.trim() === ready.tab
        }
        const start = performance.now()
        const observer = new MutationObserver(() => {
          if (!isReady()) return
          observer.disconnect()
          resolve(performance.now() - start)
        })
        observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true })
        location.hash = hash
      }),
    { hash, ready },
  )
}

beforeAll(async () => {
  host = await startTestHost()
  await loadDatabase(host)
  await addClassOf70('一班')
  await addClassOf70('二班')
  browser = await openBrowser()
  await browser.page.goto(host.origin)
  await browser.page.getByText('一班').first().waitFor()
})

afterAll(async () => {
  const median = (values: number[]) => {
    const sorted = [...values].sort((a, b) => a - b)
    const middle = Math.floor(sorted.length / 2)
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
  }
  for (const [name, values] of Object.entries(inPage)) {
    if (values.length === 0) continue
    const sorted = [...values].sort((a, b) => a - b)
    console.log(
      `in page, ${name}: median ${median(values).toFixed(1)} ms, min ${sorted[0].toFixed(1)} ms, ` +
        `max ${sorted[sorted.length - 1].toFixed(1)} ms over ${values.length} runs` +
        (name === 'roster query round trip' ? '' : ' (target: median under 100 ms)'),
    )
  }
  await browser?.close()
  await host?.stop()
})

// Each figure: five entries to warm up, then forty measured.
const warmups = 5
const runs = 40
async function measure(values: number[], once: () => Promise<number>): Promise<void> {
  for (let i = 0; i < warmups; i++) await once()
  for (let i = 0; i < runs; i++) values.push(await once())
}

describe('entering a class page (Chromium, test host)', () => {
  it('roster of 70 students drawn', () =>
    measure(inPage.roster, () => {
      const target = classes[entry++ % 2]
      return timeEntry(`#/class/${target.id}`, { heading: target.name, firstStudent: target.firstStudent })
    }))

  it('70-seat grid chart record read, its tab shown', () =>
    measure(inPage.record, () => {
      const target = classes[entry++ % 2]
      return timeEntry(`#/class/${target.id}?recordId=${target.recordId}`, { heading: target.name, tab: '排座表' })
    }))

  // For scale: the roster's own query, the one round trip the roster waits for
  // after the address changes (the record waits for four more).
  it('the roster query alone, from the page', () =>
    measure(inPage['roster query round trip'], () =>
      browser.page.evaluate(async (firstClassId) => {
        const start = performance.now()
        await globalThis.__QUILLANE_IPC__!.invoke(
          'plugin:sql|select',
          {
            db: 'sqlite:seating.db',
            query:
              'SELECT id, class_id, student_no, name, gender, height_cm, score, focus_front, note, created_at, updated_at FROM students WHERE class_id = $1 ORDER BY student_no',
            values: [firstClassId],
          },
          {},
        )
        return performance.now() - start
      }, classes[0].id),
    ))
})
