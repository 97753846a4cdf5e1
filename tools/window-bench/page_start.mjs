// The page's start against a static copy of its own home page: the program
// draws its home page once, the copy of that page without its scripts (same
// stylesheet, same fonts) is served by the bare window, and the two starts are
// timed in the same alternating rounds.
import { mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { median, runOnce } from './rounds_support.mjs'

const startOnly = { extraEnv: { QUILLANE_BENCH_START_ONLY: '1' } }

export async function makeStaticCopy(program, dist) {
  const { calls } = await runOnce(program, [], startOnly)
  if (typeof calls?.snapshot !== 'string') throw new Error('the program answered no copy of its home page')
  const folder = mkdtempSync(join(tmpdir(), 'quillane-static-home-'))
  writeFileSync(join(folder, 'index.html'), calls.snapshot)
  symlinkSync(resolve(dist, 'assets'), join(folder, 'assets'))
  return { folder, remove: () => rmSync(folder, { recursive: true, force: true }) }
}

export const runStaticCopy = (bare, copy) => runOnce(bare, [copy.folder], startOnly)

// On the page's own clock, from the document's last byte in.
const sinceLoaded = (field) => (run) => {
  const page = run.page_start ?? {}
  return Number.isFinite(page.documentLoadedMs) && Number.isFinite(page[field]) ? page[field] - page.documentLoadedMs : NaN
}

// Each round's program run against the same round's static run.
export function printPageStart(programRuns, staticRuns) {
  const rows = [
    ['exec → home drawn, ms', (run) => run.start_ms, true, '≤ 1.05 ×'],
    ['  of which exec → document asked for, ms', (run) => run.document_ms],
    ['document loaded → home drawn, ms', sinceLoaded('drawnMs'), true, '≤ 1.2 ×'],
    // The copy has its heading in the document: no ratio to take.
    ['  of which document loaded → heading, ms', sinceLoaded('headingMs'), false],
  ]
  const cell = (v) => (Number.isFinite(v) ? v.toFixed(0) : '—')
  console.log('')
  console.log('page start against a static copy of the home page in the bare window (same stylesheet and fonts);')
  console.log('medians over the rounds, ratio = median of the per-round ratios')
  console.log(`${'figure'.padEnd(44)}${'static'.padStart(10)}${'Quillane'.padStart(10)}  ratio   goal`)
  for (const [name, pick, compared = true, goal = ''] of rows) {
    const ratio = compared ? median(programRuns.map((run, round) => pick(run) / pick(staticRuns[round]))) : NaN
    console.log(
      `${name.padEnd(44)}${cell(median(staticRuns.map(pick))).padStart(10)}${cell(median(programRuns.map(pick))).padStart(10)}  ${(Number.isFinite(ratio) ? ratio.toFixed(2) + ' ×' : '—').padEnd(8)}${goal}`,
    )
  }
}
