#!/usr/bin/env bash
# Builds Kestrava and starts it under Wine on the user's X display. The Wine prefix lives in the build
# tree (build/wine/run-prefix), never in the home folder. Exits with Kestrava's exit code, or 2 when
# there is no display to show it on.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: DISPLAY is not set; Kestrava needs an X display (or use scripts/test.sh)." >&2
  exit 2
fi

bash scripts/install-deps.sh

if ! xdpyinfo >/dev/null 2>&1; then
  echo "run.sh: cannot open display '$DISPLAY'." >&2
  exit 2
fi

generator=()
if [ ! -f build/CMakeCache.txt ] && command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
cmake -S . -B build "${generator[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)" --target kestrava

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

# Kestrava keeps its database in the folder it is started from.
mkdir -p build/run
cd build/run
set +e
wine ../kestrava.exe "$@"
rc=$?
wineserver -w
exit "$rc"
