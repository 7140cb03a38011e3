#!/bin/sh
# Starts, stops or restarts the test switch of the live checks: an Asterisk installed
# under PREFIX (default /tmp/ast22, its own etc/var tree) with the configuration in
# tests/live/asterisk. Everything listens on loopback only.
#   tests/live/switch.sh start|stop|restart|status|cli [PREFIX]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cmd=${1:-status}
prefix=${2:-${AST_PREFIX:-/tmp/ast22}}
ast="$prefix/sbin/asterisk"
[ -x "$ast" ] || { echo "no Asterisk at $ast (set AST_PREFIX or give the prefix)" >&2; exit 2; }

running() { "$ast" -rx "core show uptime" >/dev/null 2>&1; }

install_config() {
    etc="$prefix/etc/asterisk"
    mkdir -p "$etc" "$prefix/var/lib/asterisk/moh" "$prefix/var/spool/asterisk/monitor" \
             "$prefix/var/log/asterisk" "$prefix/var/run/asterisk"
    cp "$here"/asterisk/*.conf "$etc/"
    # music on hold: one second of silence (8 kHz, 16 bit)
    moh="$prefix/var/lib/asterisk/moh/silence.wav"
    [ -f "$moh" ] || python3 - "$moh" <<'PY'
import sys, wave
w = wave.open(sys.argv[1], "wb"); w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
w.writeframes(b"\0\0" * 8000); w.close()
PY
}

case "$cmd" in
start)
    if running; then echo "already running"; exit 0; fi
    install_config
    ulimit -n 16384 2>/dev/null || true
    "$ast" -g
    i=0
    until "$ast" -rx "core waitfullybooted" >/dev/null 2>&1; do
        i=$((i + 1)); [ $i -lt 30 ] || { echo "did not start; see $prefix/var/log/asterisk/messages.log" >&2; exit 1; }
        sleep 1
    done
    echo "running: AMI 127.0.0.1:5038, SIP udp 127.0.0.1:5060"
    ;;
stop)
    running && "$ast" -rx "core stop now" >/dev/null 2>&1 || true
    echo "stopped"
    ;;
restart)
    "$0" stop "$prefix"; sleep 1; "$0" start "$prefix"
    ;;
status)
    if running; then "$ast" -rx "core show uptime"; "$ast" -rx "core show channels count"; else echo "not running"; exit 1; fi
    ;;
cli)
    exec "$ast" -r
    ;;
*)
    echo "usage: $0 start|stop|restart|status|cli [PREFIX]" >&2; exit 2
    ;;
esac
