#!/usr/bin/env bash
# Cross-builds callvex for Windows with mingw-w64: callvex.dll, its import library
# (libcallvex.dll.a), callvex-monitor.exe and the Windows test driver, into
# <build dir>/program/. A 32-bit build goes to <build dir>/i686/program/ when the
# i686 compiler is installed.
#   bash scripts/windows.sh [BUILD_DIR]      (default: build-win)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${1:-build-win}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$ROOT/$BUILD_DIR" ;; esac
JOBS=${JOBS:-2}

need() {
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "windows.sh: '$1' not found: the mingw-w64 cross toolchain is missing." >&2
    echo "windows.sh: install it with 'ZV_WITH_WINDOWS=1 bash scripts/bootstrap.sh' (packages $2)." >&2
    exit 1
  fi
}
need x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
need x86_64-w64-mingw32-objdump binutils-mingw-w64-x86-64
need cmake cmake
need ninja ninja-build

# One cross build: the library and its tools, then the test driver on the built library.
cross_build() { # <toolchain file> <build dir>
  local toolchain=$1 dir=$2
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$toolchain" \
    -DZV_CALLVEX_ONLY=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$dir" -j "$JOBS"
  cmake -S "$ROOT/tests/callvex/win/driver" -B "$dir/driver" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCALLVEX_SOURCE_DIR="$ROOT/callvex" -DCALLVEX_PROGRAM_DIR="$dir/program" >/dev/null
  cmake --build "$dir/driver" -j "$JOBS"
  echo "windows.sh: built $dir/program:"
  ls "$dir/program"
}

cross_build mingw-w64-x86_64.cmake "$BUILD_DIR"

if command -v i686-w64-mingw32-g++-posix >/dev/null 2>&1; then
  cross_build mingw-w64-i686.cmake "$BUILD_DIR/i686"
else
  echo "windows.sh: i686-w64-mingw32-g++-posix not installed: the 32-bit build is skipped."
fi
