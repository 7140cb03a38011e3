#!/usr/bin/env bash
# PNGs of every page of the main window in Simplified Chinese, English and Traditional Chinese,
# with the sample library opened,
# into docs/screenshots/. The window runs on a virtual X display with the CJK font installed
# by the bootstrap (fonts-wqy-zenhei).
#   scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
BUILD_DIR=${1:-build}
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
TOOL="$BUILD_DIR/tests/zv_screenshots"
if [[ ! -x "$TOOL" ]]; then
  echo "zv_screenshots is not built (it needs Qt Widgets and the tests)" >&2
  exit 1
fi
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cp -a "$BUILD_DIR/program" "$WORK/program"
OUT="$ROOT/docs/screenshots"
mkdir -p "$OUT"
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1400x900x24" \
  "$TOOL" "$WORK/program" "$WORK/program/Data/local_libA/" "$OUT"
ls "$OUT"
