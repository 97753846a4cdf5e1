#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test level:
# host unit tests (CTest, including the window smoke test under Xvfb),
# the page's lint (ESLint; each file linted counts once, failing on any finding),
# page unit tests, page integration tests against the test host, end-to-end
# tests in Chromium, and a short run of the page benchmarks.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps.sh" || exit 1
"$here/scripts/build.sh" || exit 1

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
passed=0; failed=0; status=0

count_vitest() {  # $1: json report; a suite that failed to load counts as one failure
  node -e '
    const r = require(process.argv[1]);
    const failed = r.numFailedTests + (r.success === false && r.numFailedTests === 0 ? 1 : 0);
    console.log(r.numPassedTests, failed);
  ' "$1" 2>/dev/null || echo "0 1"
}

echo "== host: ctest"
ctest --test-dir "$here/build" --output-on-failure -j "$(nproc)" | tee "$results/ctest.txt"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$results/ctest.txt" | tail -1)
if [ -n "$line" ]; then
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line"); bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad)); failed=$((failed + bad))
fi

run_vitest() {  # $1: label, rest: npm script and args
  local label="$1"; shift
  echo "== page: $label"
  (cd "$here/page" && npx vitest run "$@" --passWithNoTests --reporter=default --reporter=json --outputFile="$results/$label.json") || status=1
  if [ -f "$results/$label.json" ]; then
    read -r p f < <(count_vitest "$results/$label.json"); passed=$((passed + p)); failed=$((failed + f))
  else
    failed=$((failed + 1))
  fi
}

echo "== page: lint"
# A file with a finding counts as one failure; the findings are printed only then.
(cd "$here/page" && npx eslint . --max-warnings 0 --format json --output-file "$results/lint.json") ||
  { status=1; (cd "$here/page" && npx eslint .); }
read -r p f < <(node -e '
  const files = require(process.argv[1]);
  const bad = files.filter((file) => file.errorCount + file.warningCount > 0).length;
  console.log(files.length - bad, bad);
' "$results/lint.json" 2>/dev/null || echo "0 1")
passed=$((passed + p)); failed=$((failed + f))

export QUILLANE_TEST_HOST="$here/build/tools/quillane-test-host"
run_vitest unit
run_vitest integration --config vitest.integration.config.ts
run_vitest e2e --config vitest.e2e.config.ts

echo "== page: benchmarks (short run, no targets enforced here)"
(cd "$here/page" && npx vitest bench --run --passWithNoTests) >"$results/bench.txt" 2>&1 || { cat "$results/bench.txt"; status=1; }
sed 's/\x1b\[[0-9;]*m//g' "$results/bench.txt" | grep -E '(·|name .*hz|faster than)' | head -60 || true

echo
echo "total: $passed passed, $failed failed"
exit $status
