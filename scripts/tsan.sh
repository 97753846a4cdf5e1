#!/usr/bin/env bash
# The host's unit tests under ThreadSanitizer (build-tsan/), the same tests
# that scripts/test.sh runs under AddressSanitizer: any data race or lock
# order fault fails the run. Builds the ordinary build first for its page/dist.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps.sh" || exit 1
"$here/scripts/build.sh" || exit 1
. "$here/scripts/lib/node-env.sh"
. "$here/scripts/lib/sanitized-build.sh"
quillane_sanitized_build "$here/build-tsan" thread || exit 1
ctest --test-dir "$here/build-tsan" --output-on-failure -j "$(nproc)" "$@"
