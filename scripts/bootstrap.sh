#!/usr/bin/env bash
# Installs, only when missing, the Debian packages the build, tests and program need.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  qt6-translations-l10n # Qt's own texts (buttons, file dialogs) in the Chinese packs
  libzip-dev zip unzip libssl-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-wqy-zenhei
  dpkg-dev # make package: dpkg-shlibdeps finds the packages' dependencies
  file # CPack asks it which installed files are programs before dpkg-shlibdeps reads them
  binutils clang libclang-rt-14-dev
  python3 python3-pytest # the callvex Python package and its tests
  # its wheel (built offline, installed into a venv by the tests) and its type check
  python3-setuptools python3-wheel python3-build python3-venv mypy
  ansible-core git # the zirar.switch collection and the library-in-git tests
  # ansible-test sanity of the collection, offline: the tools its tests run
  python3-voluptuous pylint pycodestyle yamllint python3-yaml
  # the call-control library is also cross-built for Windows and tested under Wine
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  # the switch's login password in the desktop's secret store; its tests run a private
  # D-Bus session with a real secret service
  qtkeychain-qt6-dev gnome-keyring dbus-daemon
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
