// What the benchmarks run inside the page, as plain script text, so the same
// probe serves Chromium and the real window's webview. Times are taken in
// the page: from the action to the frame after the screen shows its result.

export const probeScript = String.raw`
(() => {
  if (window.__scale) return
  const frame = () => new Promise((done) => requestAnimationFrame(done))
  const rows = () => document.querySelectorAll('[data-testid="record-row"]')
  const firstRowName = () => rows()[0]?.querySelector('.font-medium')?.textContent.trim() ?? null
  // The frame after the one in which the check first held: by then it is painted.
  async function until(check, timeoutMs) {
    const started = performance.now()
    for (;;) {
      await frame()
      if (check()) break
      if (performance.now() - started > timeoutMs) throw new Error('timed out: ' + check.toString())
    }
    await frame()
    return performance.now()
  }
  // The longest gap between two animation frames from the frame at \`from\`
  // on, so the frame that a click's task holds back counts too: a page task
  // that holds the page shows as one.
  function watchGaps(from) {
    let last = from
    let worst = 0
    let watching = true
    const watch = (time) => {
      worst = Math.max(worst, time - last)
      last = time
      if (watching) requestAnimationFrame(watch)
    }
    requestAnimationFrame(watch)
    return {
      stop() {
        watching = false
        return worst
      },
    }
  }
  function navButton(label) {
    return [...document.querySelectorAll('nav button')].find((b) => b.textContent.trim() === label)
  }
  const filter = () => document.querySelector('select[aria-label="按班级筛选"]')
  window.__scale = {
    firstRowName,
    rowCount: () => rows().length,
    listedCount: () => Number(document.querySelector('[data-items]')?.dataset.items ?? 0),
    cardCount: () => document.querySelectorAll('[data-testid="class-card"]').length,
    // Go to a side-bar entry from the top of the page and wait for the check.
    async visit(label, check, timeoutMs = 60000) {
      document.querySelector('main').scrollTop = 0
      await frame()
      const started = performance.now()
      navButton(label).click()
      return (await until(check, timeoutMs)) - started
    },
    // The same visit, timed to two checks: the first screen, then the whole
    // of it; with the longest gap between two animation frames in between.
    async visitTwice(label, drawnCheck, wholeCheck, timeoutMs = 60000) {
      document.querySelector('main').scrollTop = 0
      const gaps = watchGaps(await frame())
      const started = performance.now()
      navButton(label).click()
      const drawn = (await until(drawnCheck, timeoutMs)) - started
      const whole = (await until(wholeCheck, timeoutMs)) - started
      return { drawn, whole, worstGap: gaps.stop() }
    },
    // Back to a page the frame kept, from the top of the page shown: the
    // click until the check holds, then a further while in which its lists
    // are read again, with the longest gap between two animation frames over
    // both.
    async revisit(label, check, settleMs, timeoutMs = 60000) {
      document.querySelector('main').scrollTop = 0
      const gaps = watchGaps(await frame())
      const started = performance.now()
      navButton(label).click()
      const shown = (await until(check, timeoutMs)) - started
      const settled = performance.now() + settleMs
      while (performance.now() < settled) await frame()
      return { shown, worstGap: gaps.stop() }
    },
    // A first visit to the records page: until every record is listed or the
    // page says the list failed; the newest rows' time, the whole list's, how
    // many were listed, and what the host answered each fetch that failed.
    async firstRecordsVisit(newestName, records, timeoutMs = 600000) {
      document.querySelector('main').scrollTop = 0
      await frame()
      const refused = []
      const fetchAsBefore = window.fetch
      window.fetch = async (...args) => {
        const response = await fetchAsBefore(...args)
        // A held part by its number ("name.k"; the first has none).
        const part = /~held\/[0-9a-f]+(\.\d+)?$/.exec(String(args[0]))
        if (!response.ok) refused.push(response.status + (part ? ' part ' + (part[1]?.slice(1) ?? 1) : '') + ' ' + (await response.clone().text()).slice(0, 120))
        return response
      }
      const failed = () => document.body.textContent.includes('查询排座记录失败')
      const listed = () => window.__scale.listedCount()
      let drawn = null
      const started = performance.now()
      navButton('记录').click()
      const end = await until(() => {
        if (drawn === null && firstRowName() === newestName) drawn = performance.now()
        return failed() || (drawn !== null && listed() === records)
      }, timeoutMs).finally(() => (window.fetch = fetchAsBefore))
      return { drawnMs: drawn === null ? null : drawn - started, wholeMs: failed() ? null : end - started, listed: listed(), failed: failed(), refused }
    },
    async go(hash, check, timeoutMs = 60000) {
      await frame()
      const started = performance.now()
      location.hash = hash
      return (await until(check, timeoutMs)) - started
    },
    async waitFor(check, timeoutMs = 60000) {
      await until(check, timeoutMs)
      return true
    },
    async chooseClass(label, newestName) {
      await frame()
      const select = filter()
      const started = performance.now()
      select.selectedIndex = [...select.options].findIndex((o) => o.text.trim() === label)
      select.dispatchEvent(new Event('change'))
      return (await until(() => firstRowName() === newestName, 60000)) - started
    },
    // Scrolls the page's scroller a fixed step each frame, as a steady wheel
    // would, and answers the frames per second over the run.
    async scrollFps(step, frames) {
      const scroller = document.querySelector('main')
      scroller.scrollTop = 0
      await frame()
      await frame()
      const times = []
      for (let i = 0; i < frames; i++) {
        scroller.scrollTop += step
        times.push(await frame())
      }
      const gaps = times.slice(1).map((t, i) => t - times[i])
      const seconds = (times[times.length - 1] - times[0]) / 1000
      return { fps: gaps.length / seconds, worstFrameMs: Math.max(...gaps), reached: scroller.scrollTop }
    },
    // The frames per second of the page at rest: the display's rate as the page sees it.
    async idleFps(frames) {
      const first = await frame()
      let last = first
      for (let i = 0; i < frames; i++) last = await frame()
      return frames / ((last - first) / 1000)
    },
    // Whether the page shows the workspace's roster (a table of students).
    rosterRows: () => document.querySelectorAll('table tbody tr').length,
  }
})()
`

// Checks, as script text, that the probe's `until` runs in the page.
export const checks = {
  // The home page with its first screen of cards and every class in its list
  // of rows (three cards a row; the rows out of view are not drawn).
  homeDrawn: (cards: number) =>
    `() => document.querySelector('main h1')?.textContent.trim() === '我的班级' && window.__scale.cardCount() > 0 && window.__scale.listedCount() === ${Math.ceil(cards / 3)}`,
  recordsDrawn: (newestName: string) => `() => window.__scale.firstRowName() === ${JSON.stringify(newestName)}`,
  // Every record in the list, drawn or not: the list reads the newest first.
  recordsWhole: (newestName: string, records: number) =>
    `() => window.__scale.firstRowName() === ${JSON.stringify(newestName)} && window.__scale.listedCount() === ${records}`,
  rosterDrawn: (students: number) => `() => window.__scale.rosterRows() >= ${students}`,
}
