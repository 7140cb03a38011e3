#!/usr/bin/env bash
# Runs every benchmark built under build/bench.
set -euo pipefail
BUILD_DIR=${1:-build}
shopt -s nullglob
for b in "$BUILD_DIR"/bench/*; do
  [[ -x "$b" && -f "$b" ]] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
