// The records page at the size of a school: the bare window and the program
// alternately, each visiting the records page three times while its host
// times a 5 ms timer on the GTK main loop (records_visits.js), and the
// median of each figure over the rounds. The program reads the school-sized
// database; the bare window's stand-in page lists nothing, so its figures are
// what the machine's own noise gives the same timer and the same visits.
//
//   node records_rounds.mjs BARE_BINARY PROGRAM_BINARY PAGE_DIST FIXTURE_JSON [ROUNDS]
// FIXTURE_JSON: {"database", "classes", "records", "newestName"} (written by
// page/tests/bench/scale/testing/windowBenchFixture.ts).
import { copyFileSync, mkdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { cell, median, runOnce, stamp } from './rounds_support.mjs'

const [bare, program, dist, fixtureJson, roundsText = '11'] = process.argv.slice(2)
const rounds = Number(roundsText)
if (!bare || !program || !dist || !fixtureJson || !(rounds > 0)) {
  console.error('usage: node records_rounds.mjs BARE_BINARY PROGRAM_BINARY PAGE_DIST FIXTURE_JSON [ROUNDS]')
  process.exit(2)
}
const fixture = JSON.parse(readFileSync(fixtureJson, 'utf8'))

const visits = { QUILLANE_BENCH_VISITS: 'records' }
const runBare = () =>
  runOnce(bare, [dist], { extraEnv: { ...visits, QUILLANE_BENCH_CLASSES: '0', QUILLANE_BENCH_RECORDS: '0' } })
const runProgram = () =>
  runOnce(program, [], {
    extraEnv: {
      ...visits,
      QUILLANE_BENCH_CLASSES: String(fixture.classes),
      QUILLANE_BENCH_RECORDS: String(fixture.records),
      QUILLANE_BENCH_NEWEST: fixture.newestName,
    },
    prepareHome: (home) => {
      const data = join(home, '.config', 'com.quillane.app')
      mkdirSync(data, { recursive: true })
      copyFileSync(fixture.database, join(data, 'seating.db'))
    },
  })

const startedAt = stamp()
const bareRuns = []
const programRuns = []
for (let round = 0; round < rounds; round++) {
  const order = round % 2 === 0 ? [runBare, runProgram] : [runProgram, runBare]
  for (const run of order) (run === runBare ? bareRuns : programRuns).push((await run()).visits.records)
  process.stderr.write(`records round ${round + 1}/${rounds}\n`)
}

const of = (runs, pick) => median(runs.map((run) => { try { return pick(run) } catch { return NaN } }))
const worstOfVisits = (r) => Math.max(...r.lateness.worstByVisitMs)
// Each row: its name, the figure of a run, and the goal printed beside the program's median.
const rows = [
  ['worst lateness, all three visits, ms', (r) => r.lateness.worstMs, '≤ 1.5 × bare'],
  ['99th percentile lateness, ms', (r) => r.lateness.p99Ms, ''],
  ['worst lateness, first visit, ms', (r) => r.lateness.worstByVisitMs[0], ''],
  ['worst lateness, later visits, ms', (r) => Math.max(...r.lateness.worstByVisitMs.slice(1)), ''],
  ['newest rows drawn, first visit, ms', (r) => r.drawnMs[0], '< 300'],
  ['records listed in full, first visit, ms', (r) => r.wholeMs[0], '< 700'],
  ['records listed in full, later visits, ms', (r) => median(r.wholeMs.slice(1)), ''],
  ['worst frame gap, click to list whole, ms', (r) => Math.max(...r.worstGapMs), '< 100'],
  ['longest page task, click to list whole, ms', (r) => Math.max(...r.longestTaskMs), ''],
  ['  of which while the rest arrives, ms', (r) => Math.max(...r.arrivingTaskMs), '< 50'],
]
console.log('')
console.log(`records page, ${fixture.records} records of ${fixture.classes} classes: 3 visits, the main loop's lateness`)
console.log(`of a 5 ms timer on the GTK main context and the page's gaps between animation frames;`)
console.log(`${rounds} alternating rounds, medians; the bare window visits the same page with nothing to list`)
console.log(`run from ${startedAt} to ${stamp()}`)
console.log('')
console.log(`${'figure'.padEnd(44)}${'bare'.padStart(10)}${'Quillane'.padStart(10)}   goal`)
for (const [name, pick, goal] of rows)
  console.log(`${name.padEnd(44)}${cell(of(bareRuns, pick)).padStart(10)}${cell(of(programRuns, pick)).padStart(10)}   ${goal}`)
const worst = (runs) => Math.max(...runs.map(worstOfVisits))
console.log(`${'worst lateness of any round, ms'.padEnd(44)}${cell(worst(bareRuns)).padStart(10)}${cell(worst(programRuns)).padStart(10)}`)
const ratio = of(programRuns, (r) => r.lateness.worstMs) / of(bareRuns, (r) => r.lateness.worstMs)
console.log(`worst lateness, Quillane against bare: ${cell(ratio)} × (goal ≤ 1.5 ×)`)
