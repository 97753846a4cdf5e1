// The real program under Xvfb, on the school-sized database and on an empty
// one: start to the home page, the records page, and the memory of the
// program's processes. A benchmark run: it reports figures and checks none.
import { spawn, type ChildProcess } from 'node:child_process'
import { existsSync, readFileSync, writeFileSync } from 'node:fs'
import { availableParallelism, loadavg } from 'node:os'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { afterAll, beforeAll, describe, it } from 'vitest'
import { startXvfb, type VirtualDisplay } from '../../testing/xvfb'
import { scaleFixture, scale, type ScaleFixture } from './fixture'
import { watchMemory, type MemorySample } from './testing/memory'
import { checks } from './testing/probe'
import { median, summarise, walkRecords, writeReport, type Report } from './testing/scenario'
import { startWindow } from './testing/window'

const repository = resolve(dirname(fileURLToPath(import.meta.url)), '../../../..')
const program = process.env.QUILLANE_PROGRAM ?? join(repository, 'build/host/quillane')
const rounds = Number(process.env.QUILLANE_SCALE_ROUNDS ?? 5)
const starts = Number(process.env.QUILLANE_SCALE_STARTS ?? 3)
// Fresh starts for the first visits to the records page, half of them beside busy loops (0: none).
const firstVisits = Number(process.env.QUILLANE_SCALE_FIRST_VISITS ?? 0)

let fixture: ScaleFixture
let display: VirtualDisplay
const report: Report = {}
const mb = (sample: MemorySample) => ({
  rssMb: Math.round(sample.rssMb),
  pssMb: Math.round(sample.pssMb),
  byProcess: Object.fromEntries(Object.entries(sample.byProcess).map(([name, size]) => [name, Math.round(size)])),
})

beforeAll(async () => {
  if (!existsSync(program)) throw new Error(`the program is not built: ${program}`)
  fixture = await scaleFixture()
  display = await startXvfb()
})

afterAll(async () => {
  await display?.stop()
  writeReport('window', report)
})

// Start to the home page drawn; the probe comes in through the inspector, so
// a page that drew before it arrived counts up to the probe's arrival.
async function startToHome(database: string | null, cards: number) {
  const window = await startWindow(program, display, database)
  const check = cards > 0 ? checks.homeDrawn(cards) : `() => document.body.textContent.includes('还没有班级')`
  const drawnAt = await window.page.evaluate<number>(`window.__scale.waitFor(${check}).then(() => Date.now())`)
  return { window, startMs: drawnAt - window.startedAt }
}

// The host process's own resident memory now and at its peak so far, in MB.
function hostMemory(pid: number): { rssMb: number; peakMb: number } {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8')
  const kb = (name: string) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(status)?.[1] ?? 0)
  return { rssMb: Math.round(kb('VmRSS') / 1024), peakMb: Math.round(kb('VmHWM') / 1024) }
}

// One and a half busy loops per core, as a scan or an update would load the machine; stopped by their ids.
function busyLoops(): () => void {
  const loops: ChildProcess[] = []
  for (let i = 0; i < Math.ceil(availableParallelism() * 1.5); i++)
    loops.push(spawn('sh', ['-c', 'while :; do :; done'], { stdio: 'ignore' }))
  return () => {
    for (const loop of loops) loop.kill('SIGKILL')
  }
}

describe(`the real window, ${scale.classes} classes and ${scale.records} records`, () => {
  it('with an empty database: start, the records page, memory', async () => {
    const { window, startMs } = await startToHome(null, 0)
    const memory = watchMemory(window.pid)
    try {
      const emptyText = `() => document.body.textContent.includes('暂无排座记录')`
      for (let round = 0; round < rounds; round++) {
        await window.page.evaluate(`window.__scale.visit('记录', ${emptyText})`)
        await window.page.evaluate(`window.__scale.visit('首页', () => document.body.textContent.includes('还没有班级'))`)
      }
    } finally {
      const { peak, last } = memory.stop()
      report.empty = { startToHomeMs: startMs, peak: mb(peak), atRest: mb(last) }
      await window.stop()
    }
  })

  it('with the school-sized database: start to the home page', async () => {
    const samples: number[] = []
    for (let start = 0; start < starts; start++) {
      const { window, startMs } = await startToHome(fixture.database, scale.classes)
      samples.push(startMs)
      await window.stop()
    }
    report.startToHomeMedianMs = median(samples)
    report.startSamples = samples
  })

  it('with the school-sized database: the records page', async () => {
    const { window } = await startToHome(fixture.database, scale.classes)
    try {
      Object.assign(report, summarise(await walkRecords(window.page, fixture, rounds)))
      report.idleFps = Math.round(await window.page.evaluate<number>('window.__scale.idleFps(120)'))
      // What the webview manages scrolling the home page, whose rows of cards
      // come and go as the records list's rows do.
      await window.page.evaluate(`window.__scale.visit('首页', ${checks.homeDrawn(scale.classes)})`)
      report.homeScrollFps = Math.round((await window.page.evaluate<{ fps: number }>('window.__scale.scrollFps(30, 240)')).fps)
    } finally {
      await window.stop()
    }
  })

  // The teacher's first visit after a start, the one that reads the whole
  // list from the host, alternately with the machine loaded and quiet.
  it.skipIf(firstVisits === 0)('with the school-sized database: first visits to the records page, loaded and quiet', async () => {
    const visits: Record<string, unknown>[] = []
    for (let start = 0; start < firstVisits; start++) {
      const loaded = start % 2 === 0
      const { window } = await startToHome(fixture.database, scale.classes)
      const stopLoops = loaded ? busyLoops() : () => {}
      try {
        // Its peak is counted from here.
        writeFileSync(`/proc/${window.pid}/clear_refs`, '5')
        const before = hostMemory(window.pid)
        const visit = await window.page.evaluate<{ drawnMs: number | null; wholeMs: number | null; listed: number; failed: boolean; refused: string[] }>(
          `window.__scale.firstRecordsVisit(${JSON.stringify(fixture.newestName)}, ${scale.records})`,
        )
        const load = loadavg()[0].toFixed(1)
        stopLoops()
        const peak = hostMemory(window.pid).peakMb
        // A few seconds for the host to hand back what the visit freed.
        await new Promise((done) => setTimeout(done, 5000))
        const after = hostMemory(window.pid).rssMb
        visits.push({ loaded, load, records: scale.records, ...visit, hostRssBeforeMb: before.rssMb, hostPeakMb: peak, hostRssAfter5sMb: after })
      } finally {
        stopLoops()
        await window.stop()
      }
    }
    report.firstVisits = visits
  })

  // The same road as with the empty database, on one document: the records
  // page visited again and again, filtered, cleared and scrolled.
  it('with the school-sized database: memory', async () => {
    const { window } = await startToHome(fixture.database, scale.classes)
    const memory = watchMemory(window.pid)
    try {
      const page = window.page
      for (let round = 0; round < rounds; round++) {
        await page.evaluate(`window.__scale.visit('记录', ${checks.recordsDrawn(fixture.newestName)})`)
        await page.evaluate(`window.__scale.chooseClass(${JSON.stringify(fixture.someClassName)}, ${JSON.stringify(fixture.someClassNewestName)})`)
        await page.evaluate(`window.__scale.chooseClass('全部班级', ${JSON.stringify(fixture.newestName)})`)
        await page.evaluate('window.__scale.scrollFps(40, 120)')
        await page.evaluate(`window.__scale.visit('首页', ${checks.homeDrawn(scale.classes)})`)
      }
    } finally {
      const { peak, last } = memory.stop()
      report.full = { peak: mb(peak), atRest: mb(last) }
      await window.stop()
    }
  })
})
