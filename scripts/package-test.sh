#!/usr/bin/env bash
# The fresh-machine proof of the Debian packages: installs the built .deb files into an empty root
# with dpkg --root, runs the installed programs there as a user without privileges whose home is
# empty (zvctl --version, zvctl check on the installed sample library, the window program up to
# its main window under Xvfb), removes the packages and checks that no installed file is left.
#
#   bash scripts/package-test.sh BUILD_DIR [--make-package]
#
# Without --make-package it takes the packages of the last `make package`; with it, it makes them
# when they are missing or older than the programs (it does not build the programs). Exit status
# 0 passed, 1 failed, 77 skipped (no current package, or no Debian tools to make one).
set -uo pipefail

build=$(cd "${1:?usage: package-test.sh BUILD_DIR}" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

shopt -s nullglob
packages() {
  runtime=("$build"/package/zirar-manager_*.deb)
  dev=("$build"/package/zirar-manager-dev_*.deb)
  python=("$build"/package/python3-callvex_*.deb)
  ((${#runtime[@]} == 1 && ${#dev[@]} == 1 && ${#python[@]} == 1)) || { stale="no package in $build/package"; return 1; }
  for exe in zvctl ZVManage_Prj zvswitch-sim callvex-monitor libOstrand.so libcallvex.so; do
    if [[ "$build/program/$exe" -nt "${runtime[0]}" ]]; then
      stale="the package is older than $build/program/$exe"
      return 1
    fi
  done
}
command -v dpkg >/dev/null || skip "dpkg is missing"
if ! packages; then
  [[ ${2:-} == --make-package ]] || skip "$stale: run 'make package' first"
  for tool in dpkg-deb dpkg-shlibdeps; do
    command -v $tool >/dev/null || skip "$stale, and $tool is missing to make it (scripts/bootstrap.sh installs dpkg-dev)"
  done
  echo "== $stale: making it"
  rm -f "$build"/package/*.deb
  # cpack packs the programs as built; it builds nothing.
  (cd "$build" && cpack --config CPackConfig.cmake) >"$build/package-test.log" 2>&1 || {
    tail -30 "$build/package-test.log"
    fail "cpack failed (log: $build/package-test.log)"
  }
  packages || fail "$stale after making the packages"
fi

# dpkg writes files owned by root: as another user it runs under fakeroot.
asroot=()
if [[ $(id -u) -ne 0 ]]; then
  command -v fakeroot >/dev/null || skip "not root and no fakeroot"
  asroot=(fakeroot)
fi

work=$(mktemp -d)
xvfb=""
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
root=$work/root
home=$work/home
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$home"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The root has no shell: maintainer scripts run outside it, and their ldconfig is a stand-in here.
mkdir -p "$work/tools"
printf '#!/bin/sh\nexit 0\n' >"$work/tools/ldconfig"
chmod 755 "$work/tools/ldconfig"
dpkgroot() { PATH="$work/tools:$PATH" "${asroot[@]}" dpkg --root="$root" --force-script-chrootless --log=/dev/null "$@"; }

# The user who runs the programs: "nobody" when this runs as root, else the caller.
asuser=()
if [[ $(id -u) -eq 0 ]]; then
  chown 65534:65534 "$home"
  asuser=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
run() {
  env -i PATH="$root/usr/bin:/usr/bin:/bin" HOME="$home" LANG=C.UTF-8 "${asuser[@]}" "$@"
}

echo "== install ${runtime[0]##*/} ${dev[0]##*/} ${python[0]##*/} into an empty root"
# The root has no packages of its own: the host's libraries stand in for the declared dependencies.
dpkgroot --force-depends -i "${runtime[0]}" "${dev[0]}" "${python[0]}" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "dpkg -i"; }
grep -i "warning" "$work/install.log" | grep -v "dependency problems\|depends on\|not installed" | sed 's/^/  /'
for f in usr/bin/zvmanage usr/bin/zvctl usr/bin/zvswitch-sim usr/bin/callvex-monitor \
         usr/lib/zirar/ZVManage_Prj usr/lib/zirar/libOstrand.so.9 usr/lib/zirar/libcallvex.so.1 \
         usr/lib/zirar/ini/sys.ini usr/lib/zirar/Data/local_libA/TP.csv usr/lib/zirar/Template/fun_template.csv \
         usr/share/applications/zirar-manager.desktop usr/share/icons/hicolor/scalable/apps/zirar-manager.svg \
         usr/share/man/man1/zvctl.1.gz usr/share/man/man1/zvmanage.1.gz usr/share/man/man1/zvswitch-sim.1.gz \
         usr/share/man/man1/callvex-monitor.1.gz usr/share/bash-completion/completions/zvctl \
         usr/include/callvex.h usr/lib/zirar/libcallvex.so usr/share/pkgconfig/callvex.pc \
         usr/lib/python3/dist-packages/callvex/__init__.py \
         usr/share/ansible/collections/ansible_collections/zirar/switch/galaxy.yml \
         usr/share/ansible/collections/ansible_collections/zirar/switch/plugins/modules/library.py \
         usr/share/zirar/git-hooks/pre-commit; do
  [[ -e $root/$f ]] || fail "not installed: /$f"
done
[[ $(stat -c %a "$root/usr/lib/zirar/ini/sys.ini") == 444 ]] || fail "the installed files are not read-only"

echo "== zvctl --version"
version=$(run zvctl --version) || fail "zvctl --version"
echo "  $version"
[[ $version == "zvctl "[0-9]* ]] || fail "unexpected version line: $version"

echo "== zvctl check of the installed sample, as $(run id -un 2>/dev/null || echo a user) with an empty home"
# In English: zvctl words its verdict in the program folder's language otherwise.
out=$(run zvctl --lang 1 check "$root/usr/lib/zirar/Data/local_libA" 2>"$work/check.err") || {
  cat "$work/check.err"
  fail "zvctl check"
}
echo "  $out"
[[ $out == "no problems" ]] || fail "the installed sample has problems: $out"
user=$home/.local/share/zirar
for f in ini/sys.ini ini/lang_English.lan Template/fun_template.csv Data/local_libA/TP.csv installed-version; do
  [[ -f $user/$f ]] || fail "the per-user folder lacks $f"
done
[[ $(cat "$user/installed-version") == "${version#zvctl }" ]] || fail "the per-user folder names another version"

if command -v ansible-doc >/dev/null; then
  echo "== ansible-doc zirar.switch.library from the installed collection"
  # No byte code beside the installed files: the removal below must leave nothing.
  run env ANSIBLE_COLLECTIONS_PATH="$root/usr/share/ansible/collections" PYTHONDONTWRITEBYTECODE=1 \
    ansible-doc zirar.switch.library >"$work/doc.txt" 2>&1 || { cat "$work/doc.txt"; fail "ansible-doc"; }
  grep -q "RETURN VALUES" "$work/doc.txt" || fail "ansible-doc shows no return values"
fi

echo "== zvmanage up to its main window"
if command -v Xvfb >/dev/null; then
  # Xvfb picks a free display and writes its number to fd 3.
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.2; done
  display=$(head -1 "$work/display")
  [[ -n $display ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  platform=(DISPLAY=":$display" QT_QPA_PLATFORM=xcb)
  echo "  Xvfb display :$display"
else
  platform=(QT_QPA_PLATFORM=offscreen)
  echo "  no Xvfb: offscreen platform"
fi
shown=$(run env "${platform[@]}" timeout 60 zvmanage --quit-after-show 2>"$work/zvmanage.err") || {
  cat "$work/zvmanage.err"
  fail "zvmanage did not show its main window"
}
echo "  $shown"
[[ $shown == shown:* ]] || fail "zvmanage said: $shown"

echo "== import callvex"
# The package looks for the library where the runtime package puts it; in this root that
# path lies below \$root, so CALLVEX_LIBRARY names it.
if command -v python3 >/dev/null; then
  imported=$(run env PYTHONPATH="$root/usr/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 \
    CALLVEX_LIBRARY="$root/usr/lib/zirar/libcallvex.so.1" python3 -c '
import callvex, callvex._native as n
n.library()
print(n.INSTALLED_LIBRARY, callvex.EventType.CALL_LINK.value)') || fail "import callvex"
  echo "  $imported"
  [[ $imported == "/usr/lib/zirar/libcallvex.so.1 2002" ]] || fail "import callvex said: $imported"
else
  echo "  no python3: not imported"
fi

echo "== remove"
dpkgroot -r python3-callvex zirar-manager-dev zirar-manager >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "dpkg -r"; }
left=$(cd "$root" && find . -mindepth 1 -not -path './var/lib/dpkg*' -not -type d | sort)
[[ -z $left ]] || fail "left behind after removal:"$'\n'"$left"
[[ -d $root/usr/lib/zirar ]] && fail "/usr/lib/zirar is left behind"
echo "PASS: installed, ran and removed without a trace (the user's folder stays in the home)"
