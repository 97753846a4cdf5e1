#!/usr/bin/env bash
# Times entering the class page, and the first import and export after a
# start, in Chromium against the test host (built by scripts/build.sh).
# Figures only; no target fails the run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$here/scripts/lib/node-env.sh"
export QUILLANE_TEST_HOST="${QUILLANE_TEST_HOST:-$here/build/tools/quillane-test-host}"
cd "$here/page"
stamp() { echo "$(date -u '+%Y-%m-%d %H:%M') UTC, load average $(cut -d' ' -f1-3 /proc/loadavg)"; }
echo "run from $(stamp)"
npx vitest run --config vitest.bench.config.ts tests/bench/chromium/workspace.bench.ts tests/bench/chromium/firstWorkbook.bench.ts --reporter=default --silent=false
echo "run ended $(stamp)"
