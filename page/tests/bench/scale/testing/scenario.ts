// The teacher's road through a school-sized database, the same in Chromium
// and in the real window: the records page drawn, filtered to one class and
// back, scrolled, and a class with many records opened. Answers the samples.
import { mkdirSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { fixtureFolder, scale, type ScaleFixture } from '../fixture'
import { checks } from './probe'

export interface Evaluator {
  evaluate<T>(expression: string): Promise<T>
  // Loads the page anew on the home page, with nothing held from before.
  fresh(): Promise<void>
}

export interface ScrollRun {
  fps: number
  worstFrameMs: number
  reached: number
}

export interface Samples {
  // The newest rows drawn, and every record in the list.
  recordsMs: number[]
  recordsWholeMs: number[]
  // The longest gap between two animation frames from the click until the list is whole.
  recordsWorstGapMs: number[]
  filterMs: number[]
  clearMs: number[]
  scroll: ScrollRun[]
  // Back on the home page from the records page, its cards shown again, and
  // the longest gap between two frames until its classes were read again.
  homeAgainMs: number[]
  homeAgainWorstGapMs: number[]
  // Null while the class page draws no roster table.
  rosterMs: number[] | null
}

const rosterWaitMs = 15000
// Long enough for the home page's second reading of 200 classes to be drawn.
const homeSettleMs = 1000

export async function walkRecords(page: Evaluator, fixture: ScaleFixture, rounds: number): Promise<Samples> {
  const samples: Samples = { recordsMs: [], recordsWholeMs: [], recordsWorstGapMs: [], filterMs: [], clearMs: [], scroll: [], homeAgainMs: [], homeAgainWorstGapMs: [], rosterMs: [] }
  for (let round = 0; round < rounds; round++) {
    // A revisit would show the list held from the last visit at once; the
    // teacher's first visit waits for the whole answer, so that is measured.
    await page.fresh()
    await page.evaluate(`window.__scale.waitFor(${checks.homeDrawn(fixture.classes)})`)
    const visit = await page.evaluate<{ drawn: number; whole: number; worstGap: number }>(
      `window.__scale.visitTwice('记录', ${checks.recordsDrawn(fixture.newestName)}, ${checks.recordsWhole(fixture.newestName, scale.records)})`,
    )
    samples.recordsMs.push(visit.drawn)
    samples.recordsWholeMs.push(visit.whole)
    samples.recordsWorstGapMs.push(visit.worstGap)
    samples.filterMs.push(
      await page.evaluate(`window.__scale.chooseClass(${JSON.stringify(fixture.someClassName)}, ${JSON.stringify(fixture.someClassNewestName)})`),
    )
    samples.clearMs.push(await page.evaluate(`window.__scale.chooseClass('全部班级', ${JSON.stringify(fixture.newestName)})`))
    samples.scroll.push(await page.evaluate<ScrollRun>('window.__scale.scrollFps(40, 240)'))
    const back = await page.evaluate<{ shown: number; worstGap: number }>(
      `window.__scale.revisit('首页', ${checks.homeDrawn(fixture.classes)}, ${homeSettleMs})`,
    )
    samples.homeAgainMs.push(back.shown)
    samples.homeAgainWorstGapMs.push(back.worstGap)
    if (samples.rosterMs) {
      const opened = await page
        .evaluate<number>(`window.__scale.go('#/class/${fixture.busyClassId}', ${checks.rosterDrawn(fixture.studentsPerClass)}, ${rosterWaitMs})`)
        .catch(() => null)
      if (opened === null) samples.rosterMs = null
      else samples.rosterMs.push(opened)
    }
  }
  return samples
}

export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}

export type Report = Record<string, unknown>

// Prints the figures and keeps them beside the fixture for the script's summary.
export function writeReport(name: string, report: Report): void {
  mkdirSync(fixtureFolder, { recursive: true })
  writeFileSync(join(fixtureFolder, `report-${name}.json`), JSON.stringify(report, null, 2))
  console.log(`${name}:\n${JSON.stringify(report, null, 2)}`)
}

export function summarise(samples: Samples): Report {
  const round = (value: number) => Math.round(value * 10) / 10
  return {
    recordsDrawnMedianMs: round(median(samples.recordsMs)),
    recordsWholeMedianMs: round(median(samples.recordsWholeMs)),
    recordsWorstFrameGapMs: round(Math.max(...samples.recordsWorstGapMs)),
    filterMedianMs: round(median(samples.filterMs)),
    clearFilterMedianMs: round(median(samples.clearMs)),
    scrollMedianFps: round(median(samples.scroll.map((run) => run.fps))),
    scrollWorstFrameMs: round(Math.max(...samples.scroll.map((run) => run.worstFrameMs))),
    homeAgainMedianMs: round(median(samples.homeAgainMs)),
    homeAgainWorstFrameGapMs: round(Math.max(...samples.homeAgainWorstGapMs)),
    rosterDrawnMedianMs: samples.rosterMs && samples.rosterMs.length ? round(median(samples.rosterMs)) : 'no roster on the class page',
    samples,
  }
}
