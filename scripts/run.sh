#!/usr/bin/env bash
# Builds Kestrava and starts it under Wine on the user's X display. The Wine prefix lives in the build
# tree (build/wine/run-prefix), never in the home folder, apart from the tests' prefix so that the end of
# a test run cannot stop the user's Kestrava. Exits with Kestrava's exit code, or 2 when there is no
# display to show it on.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

bash scripts/install-deps.sh
kv_configure build
kv_build build kestrava

if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: DISPLAY is not set; Kestrava needs an X display to show its window." >&2
  echo "run.sh: (scripts/test.sh runs the tests headless.)" >&2
  exit 2
fi
if ! xdpyinfo >/dev/null 2>&1; then
  echo "run.sh: cannot open the X display '$DISPLAY'." >&2
  exit 2
fi

kv_wine_env "$PWD/build/wine/run-prefix"
kv_make_prefix "$PWD/build/wine/run-prefix-wineboot.log"

# Kestrava keeps imagedata.db in the folder it is started from: build/run unless KV_RUN_DIR says else.
run_dir="${KV_RUN_DIR:-build/run}"
mkdir -p "$run_dir"
exe="$PWD/build/kestrava.exe"
cd "$run_dir"
set +e
wine "$exe" "$@"
rc=$?
wineserver -w
exit "$rc"
