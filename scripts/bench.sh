#!/usr/bin/env bash
# Builds kestrava-bench.exe (reusing build/) and runs it headless on a 1920x1080 and on a 3840x2160
# screen, then prints both tables. Arguments are passed to the benchmark (e.g. --runs 9, --only viewer,
# --quick). KV_BENCH_SIZES overrides the screen sizes ("1920x1080 3840x2160").
#
# The screens come from scripts/with-test-env.sh (Xvfb, openbox and a Wine prefix inside build/) when
# it is there; otherwise this script starts the same kind of environment itself. KV_BENCH_BUILD_DIR
# names another build folder.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir="${KV_BENCH_BUILD_DIR:-$source_dir/build}"
sizes="${KV_BENCH_SIZES:-1920x1080 3840x2160}"

if [ ! -f "$build_dir/build.ninja" ] && [ ! -f "$build_dir/Makefile" ]; then
  toolchain="$source_dir/cmake/mingw-i686.cmake"
  [ -f "$toolchain" ] || { echo "bench.sh: no build/ and no $toolchain" >&2; exit 1; }
  cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain"
fi
cmake --build "$build_dir" --target kestrava-bench

# The large database fixture is made once and kept here between runs.
data_dir="$build_dir/bench-data"
work_dir="$build_dir/bench-work"
mkdir -p "$data_dir" "$work_dir"

# Runs "$@" with DISPLAY and WINEPREFIX set on a screen of KV_SCREEN.
own_env() {
  local env_dir="$build_dir/bench-env"
  local display=""
  local n
  for n in $(seq 60 99); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
  done
  [ -n "$display" ] || { echo "bench.sh: no free display" >&2; return 70; }
  mkdir -p "$env_dir"
  Xvfb ":$display" -screen 0 "$KV_SCREEN" -nolisten tcp -noreset >"$env_dir/xvfb.log" 2>&1 </dev/null &
  local xvfb_pid=$!
  export DISPLAY=":$display" WINEPREFIX="$env_dir/prefix" WINEARCH=win32
  export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox --sm-disable >"$env_dir/openbox.log" 2>&1 </dev/null &
  local openbox_pid=$!
  if [ ! -f "$WINEPREFIX/.kestrava-ready" ]; then
    wineboot -i </dev/null >"$env_dir/wineboot.log" 2>&1
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.kestrava-ready"
  fi
  wineserver -p
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  local rc=0
  "$@" || rc=$?
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  kill "$openbox_pid" "$xvfb_pid" 2>/dev/null || true
  wait "$openbox_pid" "$xvfb_pid" 2>/dev/null || true
  return "$rc"
}

run_bench() {
  cd "$work_dir"
  wine "$build_dir/kestrava-bench.exe" --data "$(winepath -w "$data_dir")" "$@"
}
export -f run_bench
export build_dir data_dir work_dir

status=0
tables=()
for size in $sizes; do
  out="$build_dir/bench-$size.txt"
  echo "bench.sh: running at $size" >&2
  if [ -x "$source_dir/scripts/with-test-env.sh" ]; then
    KV_SCREEN="${size}x24" "$source_dir/scripts/with-test-env.sh" "$build_dir" -- bash -c 'run_bench "$@"' _ "$@" \
      | tr -d '\r' >"$out" || status=$?
  else
    (KV_SCREEN="${size}x24" own_env run_bench "$@") | tr -d '\r' >"$out" || status=$?
  fi
  tables+=("$out")
done
for table in "${tables[@]}"; do
  cat "$table"
  echo
done
exit "$status"
