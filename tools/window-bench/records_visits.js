// Runs in the window's page once the home page is drawn, for the records
// figures; `classes`, `records` and `newest` are its arguments (the bare
// window's stand-in page lists nothing: 0, 0, ""). Waits for the home page's
// cards, then visits the records page three times, back to the home page in
// between, while the host times a 5 ms timer on its main loop and the page
// notes the gaps between its animation frames from the click until the list
// is whole, and the longest task that held the page's thread: from the click,
// and while the rest of the list arrives after its newest rows are drawn.
// Answers the JSON text of the figures.
const bench = (what, ...more) => window.webkit.messageHandlers.bench.postMessage([what, ...more])
const frame = () => new Promise((done) => requestAnimationFrame(done))
const visits = 3
const timeoutMs = 60000

// The frame after the one in which the check first held: by then it is painted.
const until = async (check) => {
  const started = performance.now()
  for (;;) {
    await frame()
    if (check()) break
    if (performance.now() - started > timeoutMs) throw new Error('timed out: ' + check.toString())
  }
  await frame()
  return performance.now()
}
const navButton = (label) => [...document.querySelectorAll('nav button')].find((b) => b.textContent.trim() === label)
const text = (words) => () => document.body.textContent.includes(words)
// The home page draws its cards in rows of three, only those near the view:
// drawn once its list holds every row and shows some cards.
const homeDrawn =
  classes > 0
    ? () =>
        document.querySelector('[data-testid="class-card"]') !== null &&
        Number(document.querySelector('[data-items]')?.dataset.items ?? 0) === Math.ceil(classes / 3)
    : text('还没有班级')
const firstRowName = () =>
  document.querySelector('[data-testid="record-row"]')?.querySelector('.font-medium')?.textContent.trim() ?? null
const recordsDrawn = records > 0 ? () => firstRowName() === newest : text('暂无排座记录')
const recordsWhole =
  records > 0
    ? () => firstRowName() === newest && Number(document.querySelector('[data-items]')?.dataset.items ?? 0) === records
    : text('暂无排座记录')

// The longest stretch, from the call until stop(), between two turns of the
// page's thread on any of `schedules` (each schedules a callback for its next
// turn); with `toStop`, the stretch from the last turn to stop() counts too.
const longestGap = (schedules, toStop) => {
  let last = performance.now()
  let worst = 0
  let on = true
  const turn = () => {
    const now = performance.now()
    worst = Math.max(worst, now - last)
    last = now
  }
  for (const schedule of schedules) {
    const again = () => {
      turn()
      if (on) schedule(again)
    }
    schedule(again)
  }
  return () => {
    on = false
    if (toStop) turn()
    return worst
  }
}
const nextFrame = (callback) => requestAnimationFrame(callback)
const nextTimer = (callback) => setTimeout(callback, 0)

// The longest gap between two animation frames, the first counted from the
// call (the click): a page task that holds the page shows as one.
const frameGaps = () => longestGap([nextFrame], false)

// The longest stretch in which the page's thread came round neither to an
// animation frame nor to a zero-delay timer. A task holds both back, so every
// page task fits inside it: the figure bounds the longest page task from
// above. (Either alone bounds it more loosely: the webview holds due timers
// back while posted messages, as a long list's slices are, keep coming, and
// frames back while a page renders.)
const longestTask = () => longestGap([nextTimer, nextFrame], true)

await until(homeDrawn)
const drawnMs = []
const wholeMs = []
const worstGapMs = []
const longestTaskMs = []
const arrivingTaskMs = []
await bench('lateness-start')
for (let visit = 0; visit < visits; visit++) {
  document.querySelector('main').scrollTop = 0
  await frame()
  await bench('lateness-mark')
  const started = performance.now()
  const gaps = frameGaps()
  const tasks = longestTask()
  navButton('记录').click()
  drawnMs.push((await until(recordsDrawn)) - started)
  const arrivingTasks = longestTask()
  wholeMs.push((await until(recordsWhole)) - started)
  worstGapMs.push(gaps())
  longestTaskMs.push(tasks())
  arrivingTaskMs.push(arrivingTasks())
  navButton('首页').click()
  await until(homeDrawn)
}
const lateness = await bench('lateness-stop')
return JSON.stringify({ records: { drawnMs, wholeMs, worstGapMs, longestTaskMs, arrivingTaskMs, lateness } })
