#!/bin/sh
# Live load check of callvex against a running Asterisk (tests/live/README.md):
#   scripts/live-load.sh [full|faults|short] [extra options of tests/live/callvex_load.py]
#   full:   10 minutes of calls at 10/s, no faults (the soak)
#   faults: 10 minutes, the library's connection cut at 150 s, the switch restarted at 360 s
#   short:  3 minutes with both faults (cut at 50 s, restart at 110 s)
# Needs SIPp (Debian: sip-tester), python3 and a built libcallvex (build/).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-full}
[ $# -gt 0 ] && shift
command -v sipp >/dev/null || { echo "SIPp is missing (apt-get install sip-tester)" >&2; exit 2; }
if [ -z "${CALLVEX_LIBRARY:-}" ]; then
    CALLVEX_LIBRARY=$(find "$root/build" -name 'libcallvex.so*' -type f 2>/dev/null | head -n 1)
    [ -n "$CALLVEX_LIBRARY" ] || { echo "no libcallvex.so under $root/build (cmake --build build --target callvex)" >&2; exit 2; }
    export CALLVEX_LIBRARY
fi
ulimit -n 16384 2>/dev/null || true
out=${LIVE_LOAD_OUT:-$root/build/live-load/$mode-$(date +%Y%m%d-%H%M%S)}
case "$mode" in
full)   set -- --duration 600 "$@" ;;
faults) set -- --duration 600 --cut-at 150 --restart-at 360 "$@" ;;
short)  set -- --duration 180 --cut-at 50 --restart-at 110 "$@" ;;
*)      echo "usage: $0 [full|faults|short] [options]" >&2; exit 2 ;;
esac
echo "output in $out"
exec python3 "$root/tests/live/callvex_load.py" --out "$out" "$@"
