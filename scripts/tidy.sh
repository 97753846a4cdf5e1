#!/usr/bin/env bash
# The host's lint: clang-tidy, with the checks of .clang-tidy, over every C++
# source of host/ and tools/ as the build compiles them. Fails on any finding.
# It builds first: the headers of the embedded scripts are made by the build.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps.sh" || exit 1
"$here/scripts/build.sh" || exit 1
cd "$here"
run-clang-tidy -quiet -p build -j "$(nproc)" "^$here/(host|tools)/" 2>&1 |
  grep -Ev '^([0-9]+ warnings? generated\.|Suppressed [0-9]+ warnings|Use -header-filter=|.*NOLINT.*to display errors)' 
exit "${PIPESTATUS[0]}"
