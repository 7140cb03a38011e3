#!/usr/bin/env bash
# Runs reader fuzz targets, each for SECONDS, from their seed corpus; a crash, an input slower
# than 1 s or a run above 512 MB fails (the input is kept as crash-*, timeout-* or oom-* in
# BIN_DIR/artifacts). New inputs found go to BIN_DIR/corpus/<target> and seed the next run.
# usage: run.sh BIN_DIR SECONDS [TARGET...]   (no TARGET: every *Fuzz binary in BIN_DIR)
set -uo pipefail
bin=$1 secs=$2
shift 2
src=$(cd "$(dirname "$0")/../../.." && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$bin"/*Fuzz; do [ -x "$f" ] && targets+=("$(basename "$f")"); done
fi

# Seeds: the sample library's files, or a seed folder of the target's own.
seeds_of() {
  if [ -d "$src/tests/fuzz/seeds/$1" ]; then
    echo "$src/tests/fuzz/seeds/$1"
  elif [ "$1" = ProfileFuzz ]; then
    echo "$src/install/Data/local_libA $src/install/ini"
  else
    echo "$src/install/Data/local_libA"
  fi
}

# AddressSanitizer keeps freed memory in a quarantine (256 MB by default) to catch late uses; that
# is its memory, not the reader's, so it is kept small enough for the 512 MB limit to measure the
# reader.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64}

status=0
mkdir -p "$bin/artifacts"
for t in "${targets[@]}"; do
  corpus="$bin/corpus/$t"
  mkdir -p "$corpus"
  # shellcheck disable=SC2046
  "$bin/$t" -max_total_time="$secs" -timeout=1 -rss_limit_mb=512 -max_len=20000 -print_final_stats=1 \
    -artifact_prefix="$bin/artifacts/$t-" "$corpus" $(seeds_of "$t") >"$bin/$t.log" 2>&1
  rc=$?
  runs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$bin/$t.log" | grep -o '[0-9]*$')
  speed=$(grep -ao 'stat::average_exec_per_sec: *[0-9]*' "$bin/$t.log" | grep -o '[0-9]*$')
  if [ $rc -eq 0 ]; then
    echo "$t: ${secs} s, ${runs:-?} runs, ${speed:-?} execs/s, no finding"
  else
    echo "$t: FAILED (exit $rc) after ${runs:-?} runs; log $bin/$t.log"
    grep -a -m 20 -E 'ERROR|SUMMARY|fuzz check failed|Test unit written|runtime error' "$bin/$t.log"
    status=1
  fi
done
exit $status
