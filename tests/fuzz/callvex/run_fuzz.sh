#!/usr/bin/env bash
# Builds the callvex fuzz targets with clang and runs each for a few seconds.
# usage: run_fuzz.sh CLANGXX SOURCE_DIR BUILD_DIR SECONDS CORE_SOURCE...
set -euo pipefail
cxx=$1 src=$2 out=$3 secs=$4
shift 4
core=("$@")
mkdir -p "$out"
for target in fuzz_chunk_parser fuzz_hint_lines; do
  "$cxx" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I"$src/callvex" \
    "$src/tests/fuzz/callvex/$target.cpp" "${core[@]}" -lpthread -o "$out/$target"
  mkdir -p "$out/corpus_$target"
  "$out/$target" -max_total_time="$secs" -max_len=8192 -print_final_stats=1 "$out/corpus_$target" \
    "$src/tests/fuzz/callvex/seeds" 2>&1 | tail -n 4
done
