#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test level:
# the scripts' own test (the project's Node.js), host unit tests (CTest,
# including the window smoke test under Xvfb), the host's unit tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), the
# page's lint (ESLint, one check: any finding fails it),
# page unit tests, page integration tests against the test host, end-to-end
# tests in Chromium, and a short run of the page benchmarks.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
passed=0; failed=0; status=0

# First, as it builds into build/ on a Node.js of a folder of its own, which
# the build below then replaces with the one the project uses.
echo "== scripts: the project's Node.js under a too-old node"
if bash "$here/scripts/tests/project_node.sh"; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi

"$here/scripts/install-deps.sh" || exit 1
"$here/scripts/build.sh" || exit 1
. "$here/scripts/lib/node-env.sh"
. "$here/scripts/lib/sanitized-build.sh"

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT

count_vitest() {  # $1: json report; a suite that failed to load counts as one failure
  node -e '
    const r = require(process.argv[1]);
    const failed = r.numFailedTests + (r.success === false && r.numFailedTests === 0 ? 1 : 0);
    console.log(r.numPassedTests, failed);
  ' "$1" 2>/dev/null || echo "0 1"
}

run_ctest() {  # $1: label, $2: build folder; a run that ends without its summary counts as one failure
  echo "== host: $1"
  ctest --test-dir "$2" --output-on-failure -j "$(nproc)" | tee "$results/$1.txt"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$results/$1.txt" | tail -1)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line"); bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad)); failed=$((failed + bad))
  else
    failed=$((failed + 1)); status=1
  fi
}

run_ctest ctest "$here/build"
if quillane_sanitized_build "$here/build-asan" address,undefined; then
  run_ctest "ctest under AddressSanitizer and UndefinedBehaviorSanitizer" "$here/build-asan"
else
  echo "the sanitizer build (build-asan/) failed"; failed=$((failed + 1)); status=1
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
# The lint counts as one check in the total; its findings are printed when it fails.
if (cd "$here/page" && npx eslint . --max-warnings 0); then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi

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
