#!/usr/bin/env bash
# Runs every benchmark built under build/bench.
set -euo pipefail
BUILD_DIR=${1:-build}
shopt -s nullglob
# the window benchmark needs no screen
if [[ -z "${DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then export QT_QPA_PLATFORM=offscreen; fi
for b in "$BUILD_DIR"/bench/*; do
  [[ -x "$b" && -f "$b" ]] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
