#!/usr/bin/env bash
# The seating tab in the real window under a real X server (run inside
# xvfb-run): a class is opened, a chart generated, saved and exported through
# the native save dialog; the record is in seating.db, the workbook is on disk
# and LibreOffice reads it. Argument: the probe binary.
set -u
probe="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" QUILLANE_EXPORT_DIR="$work/exports"
# Where the last view is kept: the build folder, beside the window smoke's screenshot.
export QUILLANE_SNAPSHOT="${QUILLANE_SNAPSHOT:-$work/seating-window.png}"
mkdir -p "$HOME" "$QUILLANE_EXPORT_DIR"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
fail() { echo "FAIL: $*"; exit 1; }

timeout 200 "$probe" >"$work/probe.txt" 2>"$work/probe.err"
rc=$?
cat "$work/probe.txt"
[ "$rc" -eq 0 ] || { tail -20 "$work/probe.err"; fail "the probe ended with $rc"; }
report="$(sed -n 's/^report //p' "$work/probe.txt")"
grep -q '"failure"' <<<"$report" && { tail -20 "$work/probe.err"; fail "the teacher got stuck: $report"; }
grep -q '"steps":\["seeded","opened","generated","saved","exported"\]' <<<"$report" || fail "steps missing: $report"
grep -q '"seated":8' <<<"$report" || fail "not every student was seated: $report"
grep -q '"firstSeatBackground":"rgba(0, 0, 0, 0)"' <<<"$report" && fail "the webview drew the seats without their colours"
grep -q '^chooser .*| 三年级1班-座位表.xlsx$' "$work/probe.txt" || fail "the save dialog did not propose the class's file name"

db="$HOME/.config/com.quillane.app/seating.db"
[ "$(sqlite3 "$db" "SELECT name FROM seating_records")" = "开学排座" ] || fail "the record is not in seating.db"
file="$QUILLANE_EXPORT_DIR/三年级1班-座位表.xlsx"
[ -s "$file" ] || fail "no workbook at $file"

timeout 120 soffice "-env:UserInstallation=file://$work/office" --headless \
  --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir "$work/csv" "$file" >"$work/office.txt" 2>&1 \
  || { cat "$work/office.txt"; fail "LibreOffice could not convert the workbook"; }
csv="$work/csv/三年级1班-座位表.csv"
[ -s "$csv" ] || { cat "$work/office.txt"; fail "LibreOffice wrote no CSV"; }
cat "$csv"
grep -q '讲台' "$csv" || fail "the podium is not in the workbook"
for name in 张伟 王芳 李娜 刘洋 陈静 杨帆 赵磊 黄敏; do grep -q "$name" "$csv" || fail "$name is not in the workbook"; done
echo "seating window: passed"
