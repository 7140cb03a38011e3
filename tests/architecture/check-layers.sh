#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own. Layers, bottom to top:
#   0 manager/core   1 manager/lang   2 manager/tables   3 manager/library, maintctl
#   4 manager/windows, tools
set -euo pipefail
root=${1:?source folder}
cd "$root"

layer_of() {
    case "$1" in
        manager/core/*) echo 0 ;;
        manager/lang/*) echo 1 ;;
        manager/tables/*) echo 2 ;;
        manager/library/* | maintctl/*) echo 3 ;;
        manager/windows/* | tools/*) echo 4 ;;
        *) echo -1 ;;
    esac
}

declare -A owner
while IFS= read -r f; do
    owner[$(basename "$f")]=$(layer_of "$f")
done < <(find manager maintctl tools -name '*.h')

status=0
while IFS= read -r f; do
    mine=$(layer_of "$f")
    while IFS= read -r inc; do
        theirs=${owner[$inc]:--1}
        if ((theirs > mine)); then
            echo "$f includes $inc from a layer above its own ($mine -> $theirs)"
            status=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f" | xargs -r -n1 basename)
done < <(find manager maintctl -name '*.h' -o -name '*.cpp' | grep -v '^manager/windows/')
exit $status
