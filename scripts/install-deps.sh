#!/usr/bin/env bash
# Installs what building, running and testing Quillane need on Debian 12.
# Safe to run again: apt-get and npm ci skip what is already there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# clang-tidy: scripts/tidy.sh, the host's lint.
# libssl-dev: cpp-httplib's pkg-config file (the test host's server) requires
# openssl; the program itself does not link it.
# fonts-noto-cjk: the native file dialogs draw their Chinese titles and
# filter names with the system's fonts, not the page's.
# dbus, at-spi2-core, python3-gi, gir1.2-atspi-2.0 and xdotool: the window
# tests read the real window's accessible tree and press and type into it.
packages=(
  build-essential cmake pkg-config ninja-build clang-tidy
  libgtk-3-dev libwebkit2gtk-4.1-dev libsqlite3-dev sqlite3 nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libssl-dev libbrotli-dev libdeflate-dev
  fonts-noto-cjk
  xvfb xauth x11-utils imagemagick chromium
  dbus at-spi2-core python3-gi gir1.2-atspi-2.0 xdotool
  libreoffice-calc-nogui
)
# npm fetches the page's packages, and the project's own Node.js when the
# machine's is too old (scripts/lib/node-env.sh): Debian's is enough.
command -v npm >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The Node.js: the machine's when every pinned tool accepts it, else the
# project's own from scripts/node/ (once fetched, the scripts keep using it).
. "$here/scripts/lib/node-env.sh"
if [ -x "$quillane_node_bin/node" ]; then
  why="its pin in scripts/node/ changed"
else
  why="the machine's Node.js $(node --version 2>/dev/null || echo '(none)') is not one that every page tool accepts ($quillane_node_engines)"
fi
if [ -x "$quillane_node_bin/node" ] || ! quillane_node_accepts "$(node --version 2>/dev/null || true)"; then
  pinned="$here/scripts/node"
  if ! cmp -s "$pinned/package-lock.json" "$quillane_tools/node/package-lock.json" || [ ! -x "$quillane_node_bin/node" ]; then
    echo "Installing the project's own Node.js into $quillane_tools/node: $why"
    mkdir -p "$quillane_tools/node"
    cp "$pinned/package.json" "$pinned/package-lock.json" "$quillane_tools/node/"
    (cd "$quillane_tools/node" && npm ci --prefer-offline --ignore-scripts --no-audit --no-fund)
  fi
  . "$here/scripts/lib/node-env.sh"
fi
node_in_use="$(node --version)"
if ! quillane_node_accepts "$node_in_use"; then
  echo "Node.js $node_in_use ($(command -v node)) is not one that every page tool accepts ($quillane_node_engines)." >&2
  exit 1
fi

cd "$here/page"
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
node "$here/scripts/node/check-engines.cjs" node_modules
