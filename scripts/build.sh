#!/usr/bin/env bash
# Builds the page (page/dist), then the host that embeds it (build/).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$here/scripts/lib/node-env.sh"
cd "$here/page"
npm run --silent build
cd "$here"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
