#!/usr/bin/env bash
# Installs what building, running and testing Quillane need on Debian 12.
# Safe to run again: apt-get and npm ci skip what is already there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# clang-tidy: scripts/tidy.sh, the host's lint.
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
  nodejs npm
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The machine may carry its own Node.js outside dpkg; keep it when it is new enough.
if command -v node >/dev/null && node -e 'process.exit(+process.versions.node.split(".")[0] >= 20 ? 0 : 1)'; then
  missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
fi
clean=(); for p in "${missing[@]}"; do [ -n "$p" ] && clean+=("$p"); done
if [ ${#clean[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${clean[@]}"
fi

cd "$here/page"
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
