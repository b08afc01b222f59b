#!/usr/bin/env bash
# Builds Kestrava and starts it under Wine on the user's X display. The Wine prefix lives in the build
# tree (build/wine/run-prefix), never in the home folder. Exits with Kestrava's exit code, or 2 when
# there is no display to show it on.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

generator=()
if [ ! -f build/CMakeCache.txt ] && command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
cmake -S . -B build "${generator[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)" --target kestrava

if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: DISPLAY is not set; Kestrava needs an X display to show its window." >&2
  echo "run.sh: (scripts/test.sh runs the tests headless.)" >&2
  exit 2
fi
if ! xdpyinfo >/dev/null 2>&1; then
  echo "run.sh: cannot open the X display '$DISPLAY'." >&2
  exit 2
fi

export WINEPREFIX="$PWD/build/wine/run-prefix"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all,err+module,err+winediag}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/.kestrava-ready" ]; then
  echo "run.sh: creating Wine prefix $WINEPREFIX (once)" >&2
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  WINEDLLOVERRIDES="$WINEDLLOVERRIDES,winemenubuilder.exe=d" wineboot -i </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /t REG_SZ /d '' /f </dev/null >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.kestrava-ready"
fi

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
