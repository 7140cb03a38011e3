#!/usr/bin/env bash
# Runs the keyring test program with a real secret store or with none.
#   run_keyring.sh running TEST_PROGRAM   a private D-Bus session with gnome-keyring in a
#                                         temporary home (exit 77, skipped, when not installed)
#   run_keyring.sh none TEST_PROGRAM      no session bus at all: the settings-file fallback
set -euo pipefail
mode=$1 program=$2

if [[ $mode == none ]]; then
  exec env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY ZV_SECRET_STORE=none "$program"
fi

for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/bootstrap.sh installs it)"
    exit 77
  fi
done
home=$(mktemp -d /tmp/zv_keyring_XXXXXX)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/share XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config
export XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
# --unlock creates the "login" keyring (the default collection) unlocked, so nothing prompts;
# the daemon ends with the session bus.
exec dbus-run-session -- bash -c '
  printf "zv-keyring-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  gnome-keyring-daemon --start --components=secrets >/dev/null
  ZV_SECRET_STORE=running "$0"' "$program"
