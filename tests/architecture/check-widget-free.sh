#!/usr/bin/env bash
# Fails when a logic binary (everything but the window program) depends on Qt Gui or Qt Widgets,
# judged by what the built files link, not by what their sources include.
set -euo pipefail
status=0
for f in "$@"; do
    needed=$(readelf -d "$f" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p')
    if grep -E '^libQt6(Gui|Widgets|OpenGL)' <<<"$needed"; then
        echo "$f links a user-interface library"
        status=1
    fi
    if ! grep -q . <<<"$needed"; then
        echo "$f: no dynamic section read" && status=1
    fi
done
exit $status
