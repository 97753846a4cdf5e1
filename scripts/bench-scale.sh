#!/usr/bin/env bash
# Benchmarks at the size of a real school: 200 classes of 70 students and
# 5,000 saved charts, in Chromium against the test host and in the real
# window under Xvfb. Prints the figures beside the targets; fails only when
# a run breaks, never on a figure.
#   QUILLANE_SCALE_ROUNDS  visits per figure (5)
#   QUILLANE_SCALE_STARTS  program starts for the start figure (3)
#   QUILLANE_SCALE_SKIP_BUILD=1  measure what build/ holds now
#   QUILLANE_SCALE_FIRST_VISITS  fresh starts of the real window whose first
#     visit to the records page is measured, every other one beside busy
#     loops (1.5 per core); 0 (the default) measures none
#   QUILLANE_SCALE_RECORDS_TIMES=10  ten times the charts (50,000), a fixture of its own
# e.g. QUILLANE_SCALE_RECORDS_TIMES=10 QUILLANE_SCALE_FIRST_VISITS=6 bash scripts/bench-scale.sh -t 'first visits'
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "${QUILLANE_SCALE_SKIP_BUILD:-}" != 1 ]; then
  "$here/scripts/install-deps.sh"
  "$here/scripts/build.sh"
fi
. "$here/scripts/lib/node-env.sh"
export QUILLANE_TEST_HOST="${QUILLANE_TEST_HOST:-$here/build/tools/quillane-test-host}"
reports="$here/build/bench/scale"
rm -f "$reports"/report-*.json
cd "$here/page"
# The real window is reached through its inspector's WebSocket.
NODE_OPTIONS="--experimental-websocket ${NODE_OPTIONS:-}" \
  npx vitest run --config vitest.bench.config.ts --project scale "$@"
node - "$reports" <<'SUMMARY'
const { existsSync, readFileSync } = require('node:fs')
const folder = process.argv[2]
const read = (name) => (existsSync(`${folder}/report-${name}.json`) ? JSON.parse(readFileSync(`${folder}/report-${name}.json`, 'utf8')) : null)
const verdict = (ok) => (ok ? 'met' : 'NOT met')
const screens = (r) => [
  ['start to the home page (200 classes, the first screen of cards drawn)', r.startToHomeMedianMs ?? r.homeDrawnMedianMs],
  ['records page drawn (5,000 rows): the newest rows shown', r.recordsDrawnMedianMs],
  ['records page drawn (5,000 rows): every record in the list', r.recordsWholeMedianMs],
  ['filtered to one class', r.filterMedianMs],
  ['filter cleared', r.clearFilterMedianMs],
  ['class with 100 records, roster drawn', r.rosterDrawnMedianMs],
]
const load = require('node:os').loadavg().map((v) => v.toFixed(2)).join(' ')
console.log(`\n${new Date().toISOString().slice(0, 16).replace('T', ' ')} UTC, load average ${load}`)
for (const [name, r] of [['Chromium', read('chromium')], ['real window', read('window')]]) {
  if (!r) continue
  console.log(`\n${name}`)
  for (const [label, ms] of r.firstVisits && r.startToHomeMedianMs === undefined ? [] : screens(r)) {
    if (typeof ms !== 'number') console.log(`  ${label}: ${ms ?? 'not measured'}`)
    else console.log(`  ${label}: ${ms} ms median (target < 500 ms: ${verdict(ms < 500)})`)
  }
  if (typeof r.recordsWorstFrameGapMs === 'number')
    console.log(`  records page: the longest gap between two frames until the list is whole, worst visit: ${r.recordsWorstFrameGapMs} ms (target < 100 ms: ${verdict(r.recordsWorstFrameGapMs < 100)})`)
  if (typeof r.homeAgainWorstFrameGapMs === 'number')
    console.log(`  home page shown again from the records page: ${r.homeAgainMedianMs} ms median; the longest gap between two frames until its classes are read again, worst visit: ${r.homeAgainWorstFrameGapMs} ms (target < 100 ms: ${verdict(r.homeAgainWorstFrameGapMs < 100)})`)
  const display = r.idleFps ?? 60
  if (r.scrollMedianFps !== undefined) console.log(`  scrolling: ${r.scrollMedianFps} fps, worst frame ${r.scrollWorstFrameMs} ms (display ${display} fps: ${verdict(r.scrollMedianFps >= display * 0.95)})`)
  if (r.homeScrollFps) console.log(`  for reference, scrolling the home page's rows of class cards: ${r.homeScrollFps} fps`)
  if (r.empty && r.full) {
    const more = r.full.peak.rssMb - r.empty.peak.rssMb
    console.log(`  memory peak: ${r.full.peak.rssMb} MB RSS (${r.full.peak.pssMb} MB PSS) against ${r.empty.peak.rssMb} MB (${r.empty.peak.pssMb} MB) empty: +${more} MB (target < +300 MB: ${verdict(more < 300)})`)
    console.log(`  memory at rest: ${r.full.atRest.rssMb} MB RSS against ${r.empty.atRest.rssMb} MB empty`)
  }
  for (const v of r.firstVisits ?? []) {
    const beside = v.loaded ? `busy loops beside, load ${v.load}` : `quiet, load ${v.load}`
    const kept = v.hostRssAfter5sMb - v.hostRssBeforeMb
    const ms = (value) => (value === null ? '—' : `${Math.round(value)} ms`)
    console.log(`  first visit, ${v.records} records, ${beside}: ${v.failed ? 'FAILED, ' : ''}${v.listed} listed (target all: ${verdict(!v.failed && v.listed === v.records)}), newest rows ${ms(v.drawnMs)}, all ${ms(v.wholeMs)}; host RSS ${v.hostRssBeforeMb} MB before, peak ${v.hostPeakMb} MB during the visit, ${v.hostRssAfter5sMb} MB 5 s after (target back within 64 MiB: ${verdict(kept <= 64)})`)
    // A list's reader always asks for one part more than the last, which answers 404.
    if (v.failed) console.log(`    the host refused: ${v.refused.join('; ')}`)
  }
}
SUMMARY
