#!/usr/bin/env bash
# The window benchmark: the bare WebKitGTK window and the program, alternately
# under Xvfb, with the figures of each channel and their ratios to the bare
# window (tools/window-bench), then the main loop's lateness on the records
# page of a school-sized database. Not part of scripts/test.sh.
# Page start: the bare window also serves a static copy of the program's own
# home page (same stylesheet and fonts), and the two starts are compared
# round by round (tools/window-bench/page_start.mjs).
#   bash scripts/bench-window.sh [ROUNDS]   (default 11)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds="${1:-11}"
bash "$here/scripts/install-deps.sh"
. "$here/scripts/lib/node-env.sh"
cd "$here/page"
npm run --silent build
cd "$here"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target quillane_bench_bare quillane_bench_window quillane-test-host
bench="$here/build/tools/window-bench"

# The channels: calls, the large answer, the start.
channel_figures() {
  xvfb-run -a -s "-screen 0 1280x900x24" \
    node "$here/tools/window-bench/run_rounds.mjs" "$bench/quillane_bench_bare" "$bench/quillane_bench_window" \
    "$here/page/dist" "$rounds"
}

# The records page on the school-sized database (built once by the scale
# benchmark's fixture, kept under build/bench/scale): the main loop's lateness
# during three visits.
records_figures() {
  (cd "$here/page" && QUILLANE_TEST_HOST="$here/build/tools/quillane-test-host" \
    npx vitest run --config vitest.bench.config.ts --project fixture --reporter=dot)
  xvfb-run -a -s "-screen 0 1280x900x24" \
    node "$here/tools/window-bench/records_rounds.mjs" "$bench/quillane_bench_bare" "$bench/quillane_bench_window" \
    "$here/page/dist" "$here/build/bench/scale/window-bench.json" "$rounds"
}

channel_figures
records_figures
