#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillane.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
program="$here/build/host/quillane"
if [ ! -x "$program" ]; then
  echo "The Quillane window is not built yet: build/host/quillane is missing." >&2
  exit 1
fi
exec "$program"
