#!/usr/bin/env bash
# Starts the window program from the program folder (a placeholder prints the folder until it exists).
set -euo pipefail
BUILD_DIR=${1:-build}
PROG="$BUILD_DIR/program"
if [[ -x "$PROG/ZVManage_Prj" ]]; then
  if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    exec xvfb-run -a "$PROG/ZVManage_Prj" "$@"
  fi
  exec "$PROG/ZVManage_Prj" "$@"
fi
echo "Program folder: $(cd "$PROG" && pwd)/"
