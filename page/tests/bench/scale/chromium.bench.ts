// The built page in Chromium against the test host, on the school-sized
// database. A benchmark run: it reports figures and checks none of them.
import { afterAll, beforeAll, describe, it } from 'vitest'
import { openBrowser, type BrowserSession } from '../../testing/browser'
import { startTestHost, type RunningTestHost } from '../../testing/testHost'
import { scaleFixture, scale, type ScaleFixture } from './fixture'
import { checks, probeScript } from './testing/probe'
import { median, summarise, walkRecords, writeReport, type Report } from './testing/scenario'

const rounds = Number(process.env.QUILLANE_SCALE_ROUNDS ?? 5)

let fixture: ScaleFixture
let host: RunningTestHost
let browser: BrowserSession
const report: Report = {}

beforeAll(async () => {
  fixture = await scaleFixture()
  host = await startTestHost({ database: fixture.database })
  browser = await openBrowser()
  await browser.context.addInitScript(probeScript)
  // The test host compresses what a browser accepts compressed, and Chromium
  // accepts brotli from a loopback host: on a 16 MB answer that takes longer
  // than anything measured here. The real window never compresses, so the
  // page's calls ask for none.
  await browser.context.setExtraHTTPHeaders({ 'accept-encoding': 'identity' })
})

afterAll(async () => {
  await browser?.close()
  await host?.stop()
  writeReport('chromium', report)
})

describe(`Chromium, ${scale.classes} classes and ${scale.records} records`, () => {
  it('opens on the home page with every class card', async () => {
    const drawn: number[] = []
    for (let round = 0; round < rounds; round++) {
      // A fresh document each time; the probe's clock starts with it.
      await browser.page.goto(`${host.origin}/?round=${round}#/`)
      drawn.push(await browser.page.evaluate(`window.__scale.waitFor(${checks.homeDrawn(scale.classes)}).then(() => performance.now())`))
    }
    report.homeDrawnMedianMs = Math.round(median(drawn))
    report.homeSamples = drawn
  })

  it('walks the records page', async () => {
    let fresh = 0
    const page = {
      evaluate: <T>(expression: string) => browser.page.evaluate(expression) as Promise<T>,
      fresh: async () => void (await browser.page.goto(`${host.origin}/?fresh=${fresh++}#/`)),
    }
    const walked = summarise(await walkRecords(page, fixture, rounds))
    const heap = await browser.page.evaluate(() => (performance as unknown as { memory?: { usedJSHeapSize: number } }).memory?.usedJSHeapSize ?? 0)
    Object.assign(report, walked, { jsHeapMb: Math.round(heap / 1048576) })
  })
})
