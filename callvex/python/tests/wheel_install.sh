#!/usr/bin/env bash
# Builds the package's wheel offline from a copy of its folder, installs it into a fresh venv
# with pip (no index), and checks from inside the venv that it imports, carries its type
# marker, says the suite's version and reaches a switch through the built library.
# usage: wheel_install.sh PYTHON PACKAGE_DIR WORK_DIR SUITE_VERSION   (CALLVEX_LIBRARY set)
set -euo pipefail
python=$1 src=$2 work=$3 version=$4
rm -rf "$work" && mkdir -p "$work"
cp -r "$src" "$work/src"
rm -rf "$work/src/tests" "$work/src/build" "$work/src"/*.egg-info
(cd "$work/src" && "$python" -m build --no-isolation --wheel --outdir "$work/dist" . >"$work/build.log" 2>&1) ||
  { cat "$work/build.log"; exit 1; }
wheel=$(ls "$work"/dist/callvex-*.whl)
"$python" -m venv "$work/venv"
"$work/venv/bin/python" -m pip install --no-index --quiet "$wheel"
cd "$work"  # not the source folder: the venv's copy must be the one imported
"$work/venv/bin/python" - "$version" <<'PY'
import importlib.metadata, os, sys
import callvex
assert callvex.__file__.startswith(sys.prefix), callvex.__file__
assert os.path.exists(os.path.join(os.path.dirname(callvex.__file__), "py.typed"))
assert callvex.__version__ == importlib.metadata.version("callvex") == sys.argv[1], \
    (callvex.__version__, importlib.metadata.version("callvex"), sys.argv[1])
try:
    callvex.Session("127.0.0.1", 1, "admin", "secret").open()  # nothing listens on port 1
except callvex.Error as e:  # the reason is the session tests' business
    print("venv install ok:", callvex.__file__, "-", e)
else:
    raise SystemExit("a session with a closed port opened")
PY
