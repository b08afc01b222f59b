# Shared by the scripts; sourced, never run. Sets kv_root to the source folder and defines:
#
#   kv_configure BUILD_DIR [CMAKE_ARGS...]  configures a cross build (mingw-w64 GCC unless CMAKE_ARGS name
#                                           another toolchain file), with Ninja when it is there
#   kv_build BUILD_DIR [TARGETS...]         builds the targets (all when none) on every core
#   kv_build_second_compiler                builds everything once more with clang into build/clang,
#                                           warnings as errors, on the SQLite sources build/ fetched
#   kv_wine_env PREFIX                      exports the Wine variables for the 32-bit prefix PREFIX
#   kv_make_prefix LOG                      makes the prefix $WINEPREFIX once (wineboot output to LOG), with
#                                           Wine's own tray window off

kv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

kv_configure() {
  local build_dir=$1
  shift
  local generator=()
  # The generator of an existing tree cannot change.
  if [ ! -f "$build_dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
  cmake -S "$kv_root" -B "$build_dir" "${generator[@]}" -DCMAKE_TOOLCHAIN_FILE="$kv_root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release "$@"
}

kv_build() {
  local build_dir=$1
  shift
  local targets=()
  if [ $# -gt 0 ]; then targets=(--target "$@"); fi
  cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
}

kv_build_second_compiler() {
  local main="$kv_root/build"
  local sqlite
  sqlite=$(sed -n 's/^KESTRAVA_SQLITE_DIR:PATH=//p' "$main/CMakeCache.txt")
  [ -n "$sqlite" ] || sqlite="$main/third_party/sqlite"
  kv_configure "$main/clang" -DCMAKE_TOOLCHAIN_FILE="$kv_root/cmake/clang-mingw-i686.cmake" \
    -DKESTRAVA_SQLITE_DIR="$sqlite" -DKESTRAVA_WARNINGS_AS_ERRORS=ON >/dev/null
  kv_build "$main/clang"
}

kv_wine_env() {
  export WINEPREFIX=$1
  export WINEARCH=win32
  export WINEDEBUG="${WINEDEBUG:--all,err+module,err+winediag}"
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
}

kv_make_prefix() {
  local log=$1
  local ready="$WINEPREFIX/.kestrava-ready"
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    # Two scripts starting at once on the same tree make it once.
    flock 9
    [ -f "$ready" ] && exit 0
    echo "${0##*/}: creating Wine prefix $WINEPREFIX (once)" >&2
    rm -rf "$WINEPREFIX"
    local start_ns
    start_ns=$(date +%s%N)
    # winemenubuilder would only write desktop menu entries; keep it off while the prefix is made.
    if ! WINEDLLOVERRIDES="$WINEDLLOVERRIDES,winemenubuilder.exe=d" wineboot -i </dev/null >"$log" 2>&1; then
      echo "${0##*/}: wineboot failed:" >&2
      cat "$log" >&2
      exit 70
    fi
    reg() { wine reg add "$@" /f </dev/null >>"$log" 2>&1; }
    # A crashing program exits at once with a non-zero code instead of waiting on a dialog.
    reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
    reg 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /t REG_SZ /d ''
    wineserver -w
    touch "$ready"
    echo "${0##*/}: prefix ready after $(( ($(date +%s%N) - start_ns) / 1000000 )) ms" >&2
  ) 9>"$WINEPREFIX.lock" || return
  kv_prefix_without_tray_window
}

# Without an X system tray Wine shows the programs' notification icons in a window of its own at the
# top left-hand corner, which would then stand in every capture of the screen; the tests of that window
# turn it on in a copy of the prefix. Set before any Wine program reads it, once per prefix.
kv_prefix_without_tray_window() {
  local done_mark="$WINEPREFIX/.kestrava-no-tray-window"
  (
    flock 9
    [ -f "$done_mark" ] && exit 0
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v ShowSystray /t REG_SZ /d n /f </dev/null >/dev/null 2>&1
    wineserver -w
    touch "$done_mark"
  ) 9>"$WINEPREFIX.lock"
}
