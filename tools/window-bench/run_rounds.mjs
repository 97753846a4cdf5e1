// Runs the bare window and the program alternately, each in a fresh home
// folder on the display of the caller (xvfb-run), and prints the median of
// every figure over the rounds with its ratio to the bare window.
//
//   node run_rounds.mjs BARE_BINARY PROGRAM_BINARY PAGE_DIST [ROUNDS]
import { cell, median, runOnce, stamp } from './rounds_support.mjs'
import { makeStaticCopy, printPageStart, runStaticCopy } from './page_start.mjs'

const [bare, program, dist, roundsText = '11'] = process.argv.slice(2)
const rounds = Number(roundsText)
if (!bare || !program || !dist || !(rounds > 0)) {
  console.error('usage: node run_rounds.mjs BARE_BINARY PROGRAM_BINARY PAGE_DIST [ROUNDS]')
  process.exit(2)
}

const startedAt = stamp()
const staticCopy = await makeStaticCopy(program, dist)
const bareRuns = []
const programRuns = []
const staticRuns = []
for (let round = 0; round < rounds; round++) {
  const order = round % 2 === 0 ? ['static', 'bare', 'program'] : ['program', 'bare', 'static']
  for (const which of order) {
    if (which === 'static') staticRuns.push(await runStaticCopy(bare, staticCopy))
    else if (which === 'bare') bareRuns.push(await runOnce(bare, [dist]))
    else programRuns.push(await runOnce(program, []))
  }
  process.stderr.write(`round ${round + 1}/${rounds}\n`)
}
staticCopy.remove()

const of = (runs, pick) => median(runs.map((run) => { try { return pick(run) } catch { return NaN } }))
const b = (pick) => of(bareRuns, pick)
const q = (pick) => of(programRuns, pick)
const rows = [
  ['SELECT 1 through invoke, median ms', b((r) => r.calls.message.roundTripMs.median), q((r) => r.calls.invoke.roundTripMs.median), 'bare message', 1.5],
  ['SELECT 1 through invoke, p95 ms', b((r) => r.calls.message.roundTripMs.p95), q((r) => r.calls.invoke.roundTripMs.p95), 'bare message'],
  ['  same, against the bare fetch, median ms', b((r) => r.calls.fetch.roundTripMs.median), q((r) => r.calls.invoke.roundTripMs.median), 'bare fetch'],
  ['raw script message, median ms', b((r) => r.calls.message.roundTripMs.median), q((r) => r.calls.message.roundTripMs.median), 'bare message'],
  ['raw script message, p95 ms', b((r) => r.calls.message.roundTripMs.p95), q((r) => r.calls.message.roundTripMs.p95), 'bare message'],
  ['raw fetch, median ms', b((r) => r.calls.fetch.roundTripMs.median), q((r) => r.calls.fetch.roundTripMs.median), 'bare fetch'],
  ['raw fetch, p95 ms', b((r) => r.calls.fetch.roundTripMs.p95), q((r) => r.calls.fetch.roundTripMs.p95), 'bare fetch'],
  ['host time per call, invoke, median ms', b((r) => r.calls.message.hostUs.message.median / 1000), q((r) => r.calls.invoke.hostUs.message.median / 1000), 'bare message handler'],
  ['  share answered through the event loop', NaN, q((r) => r.calls.invoke.hostUs.postedShare), ''],
  ['  of those, arrival → answer posted, median ms', b((r) => r.calls.message.hostUs.message.median / 1000), q((r) => r.calls.invoke.hostUs.untilPosted.median / 1000), 'bare message handler'],
  ['  of those, posted → answer handed, median ms', b((r) => r.calls.message.hostUs.message.median / 1000), q((r) => r.calls.invoke.hostUs.afterPosted.median / 1000), 'bare message handler'],
  ['host time per call, fetch, median ms', b((r) => r.calls.fetch.hostUs.fetch.median / 1000), q((r) => r.calls.fetch.hostUs.fetch.median / 1000), 'bare fetch handler'],
  ['15 MB answer: UI peak rise MiB', b((r) => r.calls.largeFetch.riseMiB), q((r) => r.calls.large.riseMiB), 'bare fetch'],
  ['15 MB answer: time ms', b((r) => r.calls.largeFetch.ms), q((r) => r.calls.large.ms), 'bare fetch'],
  ['  bare by script message: rise MiB / ms', b((r) => r.calls.largeMessage.riseMiB), b((r) => r.calls.largeMessage.ms), 'its rise'],
  ['start to home page drawn, ms', b((r) => r.start_ms), q((r) => r.start_ms), 'page from disk'],
  ['  of which start to the document asked for, ms', b((r) => r.document_ms), q((r) => r.document_ms), 'bare window'],
  ['  of which document asked for to drawn, ms', b((r) => r.start_ms - r.document_ms), q((r) => r.start_ms - r.document_ms), 'bare window'],
]

console.log(`window benchmark: ${rounds} alternating rounds, medians; 1,000 sequential calls per series`)
console.log(`run from ${startedAt} to ${stamp()}`)
console.log(`answer of the large select: ${cell(q((r) => r.calls.large.bytes) / 1048576)} MiB of JSON, ${100000} rows`)
console.log(`page clock step: bare ${cell(b((r) => r.calls.performanceNowStep))} ms, Quillane ${cell(q((r) => r.calls.performanceNowStep))} ms`)
console.log('')
console.log(`${'figure'.padEnd(44)}${'bare'.padStart(10)}${'Quillane'.padStart(10)}  ratio`)
for (const [name, bareValue, programValue, against, goal] of rows) {
  const ratio = programValue / bareValue
  const goalText = goal ? ` (goal ≤ ${goal} ×)` : ''
  console.log(`${name.padEnd(44)}${cell(bareValue).padStart(10)}${cell(programValue).padStart(10)}  ${Number.isFinite(ratio) ? ratio.toFixed(2) + ' ×' : '—'} ${against}${goalText}`)
}

printPageStart(programRuns, staticRuns)
