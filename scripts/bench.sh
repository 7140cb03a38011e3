#!/usr/bin/env bash
# Runs every benchmark built under build/bench.
set -euo pipefail
BUILD_DIR=${1:-build}
shopt -s nullglob
# the window benchmark needs no screen
if [[ -z "${DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then export QT_QPA_PLATFORM=offscreen; fi
# The npm AMI client that callvex's latency is compared with, installed into the build folder
# (when node and npm are there and the registry answers).
npm_dir="$BUILD_DIR/bench-npm"
if [[ -z "${CALLVEX_BENCH_NPM:-}" ]] && command -v node >/dev/null && command -v npm >/dev/null; then
  if [[ ! -d "$npm_dir/node_modules/asterisk-manager" ]]; then
    mkdir -p "$npm_dir"
    npm install --silent --no-audit --no-fund --prefix "$npm_dir" asterisk-manager@0.2.0 >/dev/null 2>&1 ||
      echo "bench: npm could not install asterisk-manager; callvex_bench runs without the npm client"
  fi
  [[ -d "$npm_dir/node_modules/asterisk-manager" ]] && export CALLVEX_BENCH_NPM="$(cd "$npm_dir/node_modules" && pwd)"
fi
for b in "$BUILD_DIR"/bench/*; do
  [[ -x "$b" && -f "$b" ]] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done

# Events into Python programs: the package callvex against a plain ctypes client and the npm
# client, each with a fake switch of its own.
if [[ -x "$BUILD_DIR/tests/fake-ami-host" ]] && [[ -e "$BUILD_DIR/program/libcallvex.so" ]]; then
  echo "== callvex python events"
  CALLVEX_LIBRARY="$(cd "$BUILD_DIR/program" && pwd)/libcallvex.so" \
    /usr/bin/python3 "$(dirname "$0")/../bench/callvex/python_events_bench.py" "$BUILD_DIR"
fi

# The fleet: backups of twenty simulated switches with forks 10 against one switch alone.
if command -v ansible-playbook >/dev/null; then
  echo "== fleet backup"
  /usr/bin/python3 "$(dirname "$0")/../bench/fleet/backup_fleet.py" "$BUILD_DIR" 20 10
fi
