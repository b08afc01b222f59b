#!/usr/bin/env bash
# Builds kestrava-bench.exe (reusing build/) and runs it headless on a 1920x1080 and on a 3840x2160
# screen, then prints both tables. Arguments are passed to the benchmark (e.g. --runs 9, --only viewer,
# --quick). KV_BENCH_SIZES overrides the screen sizes ("1920x1080 3840x2160").
#
# The screens come from scripts/with-test-env.sh (Xvfb, openbox and a Wine prefix inside the build
# folder). KV_BENCH_BUILD_DIR names another build folder.
#
# Beside the benchmark runs a native counter of the images put to the X server (bench/linux/
# XImageCounter.c, built here with the system's C compiler), whose figures the overlay scenarios print;
# without a compiler or the X record library's headers those figures read n/a.
set -euo pipefail

source "$(dirname "$0")/common.sh"
source_dir=$kv_root
build_dir="${KV_BENCH_BUILD_DIR:-$source_dir/build}"
sizes="${KV_BENCH_SIZES:-1920x1080 3840x2160}"

# An existing tree keeps its configuration (KV_BENCH_BUILD_DIR may name one of another compiler).
[ -f "$build_dir/CMakeCache.txt" ] || kv_configure "$build_dir" >/dev/null
kv_build "$build_dir" kestrava-bench
counter="$build_dir/x-image-counter"
counter_source="$source_dir/bench/linux/XImageCounter.c"
if [ ! -x "$counter" ] || [ "$counter_source" -nt "$counter" ]; then
  cc -O2 -Wall -Wextra -o "$counter" "$counter_source" -lXtst -lX11 || rm -f "$counter"
fi

# The large database fixture is made once and kept here between runs.
data_dir="$build_dir/bench-data"
work_dir="$build_dir/bench-work"
mkdir -p "$data_dir" "$work_dir"

run_bench() {
  cd "$work_dir"
  local counter_pid="" rc=0
  if [ -x "$counter" ]; then
    "$counter" "$work_dir/x-image-counts" &
    counter_pid=$!
    KV_XCOUNT_FILE=$(winepath -w "$work_dir/x-image-counts")
    export KV_XCOUNT_FILE
  fi
  # The benchmark reads its own CPU time from /proc as it reads the servers': the subshell's process id
  # is the one the benchmark runs under after the exec (a path /proc/self opened under Wine would name
  # the Wine server, which opens files for its clients).
  (
    export KV_BENCH_PID=$BASHPID
    exec wine "$build_dir/kestrava-bench.exe" --data "$(winepath -w "$data_dir")" "$@"
  ) || rc=$?
  if [ -n "$counter_pid" ]; then
    kill "$counter_pid" 2>/dev/null || true
    wait "$counter_pid" 2>/dev/null || true
  fi
  return "$rc"
}
export -f run_bench
export build_dir data_dir work_dir counter

status=0
tables=()
for size in $sizes; do
  out="$build_dir/bench-$size.txt"
  echo "bench.sh: running at $size" >&2
  KV_SCREEN="${size}x24" bash "$source_dir/scripts/with-test-env.sh" "$build_dir" -- bash -c 'run_bench "$@"' _ "$@" \
    | tr -d '\r' >"$out" || status=$?
  tables+=("$out")
done
for table in "${tables[@]}"; do
  cat "$table"
  echo
done
exit "$status"
