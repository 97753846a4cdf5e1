#!/usr/bin/env bash
# The window under a real X server (run inside xvfb-run): the probe build
# starts, serves its page, migrates seating.db at the page's first load in a
# fresh HOME, answers good and bad calls, and ends with 0 and its database
# closed when its window is closed; the shipped program shows its window and
# ends the same way when a close request arrives as from a window manager.
# Arguments: probe binary, program binary, close-window helper.
set -u
probe="$1" program="$2" close_window="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
fail() { echo "FAIL: $*"; exit 1; }

echo "== probe build"
timeout 120 "$probe" >"$work/probe.txt" 2>"$work/probe.err"
rc=$?
grep -v -e '^probe ' -e '^window ' "$work/probe.txt"
[ "$rc" -eq 0 ] || { cat "$work/probe.err"; fail "the probe build exited with $rc"; }
grep -q '^probe-failed' "$work/probe.txt" && fail "$(grep '^probe-failed' "$work/probe.txt")"
report="$(sed -n 's/^probe //p' "$work/probe.txt")"
[ -n "$report" ] || fail "the page gave no report"
window="$(sed -n 's/^window //p' "$work/probe.txt")"
echo "report $report"
echo "window $window"
node "$here/check_report.mjs" "$report" "$window" || fail "the report shows faults"
db="$HOME/.config/com.quillane.app/seating.db"
[ -f "$db" ] || fail "seating.db was not created in the configuration folder"
# SQLite removes the write-ahead log when the last connection closes.
[ ! -e "$db-wal" ] || fail "seating.db was still open when the program ended"
[ -d "$HOME/.local/share/com.quillane.app" ] || fail "the webview's data folder was not made"

echo "== shipped program"
rm -rf "$HOME/.config"
"$program" >"$work/program.txt" 2>&1 &
pid=$!
shown=""
for _ in $(seq 1 150); do
  if xwininfo -name Quillane >"$work/window.txt" 2>/dev/null && grep -q 'IsViewable' "$work/window.txt"; then shown=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
[ -n "$shown" ] || { cat "$work/program.txt"; fail "no window titled Quillane appeared"; }
grep -E 'Width|Height' "$work/window.txt"
grep -q 'Width: 1120' "$work/window.txt" && grep -q 'Height: 760' "$work/window.txt" || fail "the window is not 1120 x 760"
# A busy machine may take a while to draw the first frame: look until
# something is drawn, for up to a minute.
drawn=""
for _ in $(seq 1 120); do
  import -window root "$work/screen.png" 2>/dev/null || fail "no screenshot"
  spread="$(convert "$work/screen.png" -crop 1120x760+0+0 -format '%[fx:standard_deviation]' info:)"
  if awk -v s="$spread" 'BEGIN { exit !(s > 0) }'; then drawn=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
echo "screen spread $spread"
[ -n "$drawn" ] || fail "the window shows nothing"
"$close_window" Quillane || fail "could not ask the window to close"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after its window was closed"
wait "$pid"
rc=$?
pid=""
[ "$rc" -eq 0 ] || { cat "$work/program.txt"; fail "the program ended with $rc"; }
[ ! -e "$db-wal" ] || fail "the page's database was still open when the program ended"
echo "window smoke: passed"
