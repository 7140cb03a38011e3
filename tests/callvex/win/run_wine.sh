#!/usr/bin/env bash
# Runs the Windows test driver under Wine against fake-ami-host on loopback.
#   run_wine.sh prefix <wine prefix>
#       creates the Wine prefix the scenarios share (once, before them)
#   run_wine.sh <scenario> <wine prefix> <fake-ami-host> <test program .exe> <work folder>
#       starts the fake switch, runs the scenario in a fresh folder (where the library
#       writes its trace.log) and stops the switch again
set -uo pipefail

what=${1:-}
export WINEPREFIX=${2:-}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installer prompts
unset DISPLAY WAYLAND_DISPLAY

if ! command -v wine >/dev/null 2>&1; then
  echo "FAIL: 'wine' not found: Wine is missing (install wine and wine64 with 'make windows' or scripts/bootstrap.sh)"
  exit 1
fi

if [[ "$what" == prefix ]]; then
  mkdir -p "$WINEPREFIX"
  if ! timeout 180 wine wineboot --init >"$WINEPREFIX.log" 2>&1; then
    echo "FAIL: wineboot could not create the prefix $WINEPREFIX:"
    tail -20 "$WINEPREFIX.log"
    exit 1
  fi
  timeout 60 wineserver -w
  echo "Wine prefix ready: $WINEPREFIX ($(wine --version))"
  exit 0
fi

host=$3 driver=$4 work=$5
[[ -x "$host" ]] || { echo "FAIL: $host not built"; exit 1; }
[[ -f "$driver" ]] || { echo "FAIL: $driver not built (the cross build failed)"; exit 1; }

dir="$work/$what"
rm -rf "$dir"
mkdir -p "$dir"
"$host" --lifetime 240 >"$dir/host.out" 2>"$dir/host.err" &
host_pid=$!
trap 'kill "$host_pid" 2>/dev/null; wait "$host_pid" 2>/dev/null' EXIT
for _ in $(seq 100); do
  [[ -s "$dir/host.out" ]] && break
  sleep 0.05
done
read -r _ _ ami_port _ control_port <"$dir/host.out" || true
if [[ -z "${control_port:-}" ]]; then
  echo "FAIL: fake-ami-host did not start"
  cat "$dir/host.err"
  exit 1
fi

# The driver gets 90 s; once it has printed its summary the process must end at once
# (a library that holds the process at exit would keep it alive).
cd "$dir"
timeout 90 wine "$driver" "$what" "$ami_port" "$control_port" >"$dir/driver.out" 2>"$dir/driver.err" &
driver_pid=$!
summary_at=""
while kill -0 "$driver_pid" 2>/dev/null; do
  if [[ -z "$summary_at" ]] && grep -qE '^[0-9]+ passed, [0-9]+ failed' "$dir/driver.out"; then
    summary_at=$SECONDS
  fi
  if [[ -n "$summary_at" ]] && ((SECONDS - summary_at > 10)); then
    kill "$driver_pid" 2>/dev/null
    wait "$driver_pid" 2>/dev/null
    cat "$dir/driver.out"
    echo "FAIL: the driver process did not end within 10 s after its last check: callvex.dll holds the process at exit"
    exit 1
  fi
  sleep 0.2
done
wait "$driver_pid"
rc=$?
cat "$dir/driver.out"
[[ -s "$dir/driver.err" ]] && sed 's/^/stderr: /' "$dir/driver.err"
if ((rc == 124)); then
  echo "FAIL: the driver did not finish within 90 s"
elif ! grep -qE '^[0-9]+ passed, 0 failed' "$dir/driver.out"; then
  echo "FAIL: the driver reported failures or did not finish (exit code $rc)"
  rc=1
fi
exit "$rc"
