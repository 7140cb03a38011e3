#!/usr/bin/env bash
# Starts the window program against a simulated switch, so the whole cycle can be tried without
# a real one: the switch simulator listens on 127.0.0.1:5003 with a copy of the sample library in
# slot A (account admin / admin), and the window starts from its own copy of the program folder
# whose login parameters point at the simulator, with the sample library opened.
#   scripts/run.sh [BUILD_DIR] [-- extra arguments for the window program]
set -euo pipefail
BUILD_DIR=${1:-build}
shift || true
[[ "${1:-}" == "--" ]] && shift
PROG="$BUILD_DIR/program"
if [[ ! -x "$PROG/ZVManage_Prj" ]]; then
  echo "Program folder: $(cd "$PROG" && pwd)/ (no window program built)"
  exit 0
fi

RUN_DIR="$(cd "$BUILD_DIR" && pwd)/run"
HOME_DIR="$RUN_DIR/program"
SWITCH_DIR="$RUN_DIR/switch"
rm -rf "$RUN_DIR"
mkdir -p "$RUN_DIR"
cp -a "$PROG" "$HOME_DIR"
SAMPLE="$HOME_DIR/Data/local_libA"

# The switch's side, as zvctl's catalogue lists the library's files: slot files in lib_a, shared
# files at the root (sys.cfg also in lib_a, where the simulator reads its accounts).
mkdir -p "$SWITCH_DIR/lib_a"
while read -r f where; do
  [[ -f "$SAMPLE/$f" ]] || continue
  case "$where" in
    slot) cp "$SAMPLE/$f" "$SWITCH_DIR/lib_a/" ;;
    shared) cp "$SAMPLE/$f" "$SWITCH_DIR/" ;;
  esac
done < <("$PROG/zvctl" --program-dir "$HOME_DIR" --json catalogue |
  sed -n 's/.*"file":"\([^"]*\)".*"onSwitch":"\([a-z]*\)".*/\1 \2/p')
[[ -f "$SAMPLE/Sys.cfg" ]] && cp "$SAMPLE/Sys.cfg" "$SWITCH_DIR/lib_a/"

# Login parameters of this program folder: the simulator and its account.
INI="$HOME_DIR/ini/sys.ini"
sed -i -e 's/^hostIP=.*/hostIP=127.0.0.1/' -e 's/^loginName=.*/loginName=admin/' \
  -e 's/^passWord=.*/passWord=admin/' "$INI"

SIM_LOG="$RUN_DIR/zvswitch-sim.log"
SIM_PID=""
if [[ -x "$PROG/zvswitch-sim" ]]; then
  "$PROG/zvswitch-sim" --listen 127.0.0.1:5003 --root "$SWITCH_DIR" --user admin --password admin \
    >"$SIM_LOG" 2>&1 &
  SIM_PID=$!
  trap '[[ -n "$SIM_PID" ]] && kill "$SIM_PID" 2>/dev/null || true' EXIT
  for _ in $(seq 1 50); do
    grep -q '^listening' "$SIM_LOG" 2>/dev/null && break
    if ! kill -0 "$SIM_PID" 2>/dev/null; then
      echo "The switch simulator did not start:" >&2
      cat "$SIM_LOG" >&2
      exit 1
    fi
    sleep 0.1
  done
  echo "Switch simulator on 127.0.0.1:5003 (account admin / admin), files in $SWITCH_DIR, log $SIM_LOG"
else
  echo "No switch simulator built: the window starts without one." >&2
fi

ARGS=(--program-dir "$HOME_DIR" "$SAMPLE/" "$@")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  xvfb-run -a "$PROG/ZVManage_Prj" "${ARGS[@]}"
else
  "$PROG/ZVManage_Prj" "${ARGS[@]}"
fi
