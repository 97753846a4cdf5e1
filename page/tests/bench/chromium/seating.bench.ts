// How fast the seating tab answers a teacher, with the worst roster a class
// can have: 70 students on 15 × 15, every pair excluded, 10 isolated, in
// random order so that every generation moves the students and is drawn anew.
// From the click on "智能排座" to the chart drawn, from the second click of a
// swap to the seats redrawn, and which seats a swap touched.
import { afterAll, beforeAll, it } from 'vitest'
import { openBrowser, type BrowserSession } from '../../testing/browser'
import { addClass, execute, loadDatabase } from '../../testing/hostSql'
import { startTestHost, type RunningTestHost } from '../../testing/testHost'
import { SeatingPageObject } from '../../e2e/pages/SeatingPageObject'

const runs = Number(process.env.QUILLANE_PERF_RUNS ?? 25)
let host: RunningTestHost
let browser: BrowserSession

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}
const figures = (label: string, values: number[]) =>
  `${label}: median ${median(values).toFixed(1)} ms, min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)} (${values.length} runs)`

beforeAll(async () => {
  host = await startTestHost()
  await loadDatabase(host)
  const classId = await addClass(host, { name: '满班', rows: 15, cols: 15 })
  const ids: number[] = []
  for (let i = 1; i <= 70; i++) {
    ids.push(
      await execute(
        host,
        'INSERT INTO students (class_id, student_no, name, gender, height_cm, score, focus_front) VALUES ($1, $2, $3, $4, $5, $6, $7)',
        [classId, String(i).padStart(2, '0'), `学生${i}`, i % 3 === 0 ? 'female' : 'male', 140 + ((i * 17) % 45), (i * 37) % 100, i % 6 === 0 ? 1 : 0],
      ),
    )
  }
  const pairs: string[] = []
  for (let a = 0; a < ids.length; a++) for (let b = a + 1; b < ids.length; b++) pairs.push(`(${classId}, ${ids[a]}, ${ids[b]})`)
  await execute(host, `INSERT INTO exclusions (class_id, student_a_id, student_b_id) VALUES ${pairs.join(', ')}`, [])
  const isolated = [3, 9, 14, 22, 30, 38, 45, 51, 60, 68].map((i) => ids[i - 1])
  await execute(
    host,
    "INSERT INTO seating_rule_configs (class_id, sort_rule, focus_front_enabled, gender_alternate, isolated_ids) VALUES ($1, 'random', 1, 1, $2)",
    [classId, JSON.stringify(isolated)],
  )
  browser = await openBrowser()
  await browser.page.goto(host.origin)
  await new SeatingPageObject(browser.page).open(host.origin, classId)
})

afterAll(async () => {
  await browser?.close()
  await host?.stop()
})

it('generation and swaps on the full class', async () => {
  const generation = await browser.page.evaluate(async (count) => {
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === '智能排座')!
    const grid = document.querySelector('[data-testid="seat-grid"]')!
    const frame = () => new Promise<number>((done) => requestAnimationFrame(() => done(performance.now())))
    const rounds: { commit: number; frame: number }[] = []
    for (let i = 0; i < count; i++) {
      let committed = 0
      const watcher = new MutationObserver(() => (committed ||= performance.now()))
      watcher.observe(grid, { subtree: true, childList: true, characterData: true, attributes: true })
      const started = performance.now()
      button.click()
      const drawn = await frame()
      watcher.disconnect()
      rounds.push({ commit: committed - started, frame: drawn - started })
      await new Promise((done) => setTimeout(done, 250))
    }
    return rounds
  }, runs)

  const swaps = await browser.page.evaluate(async (count) => {
    const grid = document.querySelector('[data-testid="seat-grid"]')!
    const seat = (key: string) => grid.querySelector<HTMLElement>(`[data-seat="${key}"]`)!
    const frame = () => new Promise<number>((done) => requestAnimationFrame(() => done(performance.now())))
    const rounds: { commit: number; frame: number; touched: string[]; expected: string[] }[] = []
    for (let i = 0; i < count; i++) {
      const occupied = [...grid.querySelectorAll<HTMLElement>('[data-seat]')].filter((cell) => cell.textContent?.trim() !== '空')
      const first = occupied[i % occupied.length].dataset.seat!
      const second = occupied[(i * 7 + 3) % occupied.length].dataset.seat!
      if (first === second) continue
      // Start from a still chart: no fade of an earlier change is still to land.
      while (document.querySelector('[class*="-enter-active"], [class*="-leave-active"]')) await frame()
      seat(first).click()
      await frame()
      const touched = new Set<string>()
      let committed = 0
      const watcher = new MutationObserver((records) => {
        committed ||= performance.now()
        for (const record of records) {
          const node = record.target instanceof Element ? record.target : record.target.parentElement
          const cell = node?.closest<HTMLElement>('[data-seat]')
          if (cell) touched.add(cell.dataset.seat!)
        }
      })
      watcher.observe(grid, { subtree: true, childList: true, characterData: true, attributes: true })
      const started = performance.now()
      seat(second).click()
      const drawn = await frame()
      // Let the two seats' fades finish so every change they bring is counted.
      await new Promise((done) => setTimeout(done, 300))
      watcher.disconnect()
      rounds.push({ commit: committed - started, frame: drawn - started, touched: [...touched].sort(), expected: [first, second].sort() })
    }
    return rounds
  }, runs)

  // Input to next paint as Chromium itself times trusted clicks (Event Timing):
  // a click is reported only when it took 16 ms or more, in steps of 8 ms.
  const page = browser.page
  await page.evaluate(() => {
    const slow: { start: number; duration: number }[] = []
    ;(window as unknown as { slowClicks: typeof slow }).slowClicks = slow
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) if (entry.name === 'click') slow.push({ start: entry.startTime, duration: entry.duration })
    }).observe({ type: 'event', durationThreshold: 16, buffered: false } as PerformanceObserverInit)
  })
  const seating = new SeatingPageObject(page)
  const now = () => page.evaluate(() => performance.now())
  const windows: { kind: 'generation' | 'swap'; from: number; to: number }[] = []
  for (let i = 0; i < runs; i++) {
    const from = await now()
    await seating.press('智能排座')
    await seating.settled()
    windows.push({ kind: 'generation', from, to: await now() })
    const keys = Object.entries(await seating.seats()).filter(([, shown]) => shown !== '空').map(([key]) => key)
    const [first, second] = [keys[i % keys.length], keys[(i * 7 + 3) % keys.length]]
    if (first === second) continue
    await page.locator(`[data-seat="${first}"]`).click()
    await page.locator(`[data-seat="${first}"][aria-pressed="true"]`).waitFor()
    const start = await now()
    await page.locator(`[data-seat="${second}"]`).click()
    await seating.settled()
    windows.push({ kind: 'swap', from: start, to: await now() })
  }
  const slowClicks = await page.evaluate(() => (window as unknown as { slowClicks: { start: number; duration: number }[] }).slowClicks)
  const timed = (kind: 'generation' | 'swap') => {
    const mine = windows.filter((window) => window.kind === kind)
    const durations = mine.map(
      (window) => slowClicks.find((click) => click.start >= window.from && click.start < window.to)?.duration ?? null,
    )
    const slow = durations.filter((duration): duration is number => duration !== null)
    return `${kind}, input to next paint (trusted clicks): ${mine.length - slow.length} of ${mine.length} under 16 ms` +
      (slow.length ? `; the others ${slow.sort((a, b) => a - b).join(', ')} ms` : '')
  }

  const strays = swaps.flatMap((round) => round.touched.filter((key) => !round.expected.includes(key)))
  console.log(
    [
      figures('generation, click to DOM patched', generation.map((round) => round.commit)),
      figures('generation, click to next frame', generation.map((round) => round.frame)),
      figures('swap, second click to DOM patched', swaps.map((round) => round.commit)),
      figures('swap, second click to next frame', swaps.map((round) => round.frame)),
      timed('generation'),
      timed('swap'),
      `swap: seats changed in the page per swap ${[...new Set(swaps.map((round) => round.touched.length))].join('/')}, seats touched whose occupant stayed: ${strays.length}`,
    ].join('\n'),
  )
})
