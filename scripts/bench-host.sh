#!/usr/bin/env bash
# The host's own benchmarks (Google Benchmark): the SQL service's cost per
# command against raw SQLite on the same file, the bare hand-off to a
# connection worker, one small call through the test host over a kept
# connection, and the test host's peak resident memory under a flood of
# large answers held and never fetched. Prints each figure beside its anchor, with the load average and
# the date of the run; checks none of them. Not part of scripts/test.sh.
#   bash scripts/bench-host.sh [REPETITIONS]   (default 5; medians)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
repetitions="${1:-5}"
cmake --build "$here/build" -j 3 --target quillane_sql_bench quillane_test_host_bench >/dev/null
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
started="$(date -u '+%Y-%m-%d %H:%M') UTC, load average $(cut -d' ' -f1-3 /proc/loadavg)"
common=(--benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true --benchmark_format=json)
"$here/build/host/core/sql/quillane_sql_bench" "${common[@]}" >"$out/sql.json" 2>/dev/null
"$here/build/tools/quillane_test_host_bench" "${common[@]}" >"$out/host.json" 2>/dev/null
ended="$(date -u '+%Y-%m-%d %H:%M') UTC, load average $(cut -d' ' -f1-3 /proc/loadavg)"
node - "$out/sql.json" "$out/host.json" "$started" "$ended" <<'SUMMARY'
const { readFileSync } = require('node:fs')
const [sqlFile, hostFile, started, ended] = process.argv.slice(2)
const medians = {}
for (const file of [sqlFile, hostFile])
  for (const b of JSON.parse(readFileSync(file, 'utf8')).benchmarks)
    if (b.aggregate_name === 'median') medians[b.run_name.replace(/\/(iterations|process_time|real_time).*$/, '')] = b.real_time * { ns: 1e-3, us: 1, ms: 1e3 }[b.time_unit]
const us = (name) => medians[name] ?? NaN
const cell = (v) => (Number.isFinite(v) ? v.toFixed(v >= 100 ? 0 : 1) : '—')
console.log(`host benchmarks, medians of the repetitions; run from ${started} to ${ended}`)
console.log('')
console.log(`${'figure'.padEnd(46)}${'µs'.padStart(8)}${'anchor µs'.padStart(11)}  ratio`)
const rows = [
  ['point select through the dispatcher', us('ServiceSelectById'), us('RawSelectById'), 'raw sqlite3 select'],
  ['insert through the dispatcher', us('ServiceInsert'), us('RawInsert'), 'raw sqlite3 insert'],
  ['hand-off to a connection worker and back', us('WorkerRoundTrip'), NaN, ''],
  ['SELECT 1 through the test host, kept connection', us('KeptConnectionCall/0'), us('KeptConnectionCall/1'), 'run where it arrives'],
]
for (const [name, value, anchor, against] of rows) {
  const ratio = value / anchor
  console.log(`${name.padEnd(46)}${cell(value).padStart(8)}${cell(anchor).padStart(11)}  ${Number.isFinite(ratio) ? ratio.toFixed(2) + ' × ' + against : ''}`)
}
console.log('')
for (const b of JSON.parse(readFileSync(hostFile, 'utf8')).benchmarks) {
  if (!b.run_name.startsWith('UnfetchedHeldAnswersFlood') || b.aggregate_name !== 'max') continue
  const where = b.run_name.split('/')[1] === '0' ? "on the connection's worker (as shipped)" : 'where the calls arrive'
  const peak = b.peak_rss_mib
  console.log(`125 unfetched held answers of 16 MiB, statements ${where}: worst peak RSS ${Math.round(peak)} MiB (target < 1024 MiB: ${peak < 1024 ? 'met' : 'NOT met'})`)
}
SUMMARY
