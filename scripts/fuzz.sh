#!/usr/bin/env bash
# Builds the libFuzzer targets natively (clang, AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz/ (or KV_FUZZ_OUT) and runs each for SECONDS (default 30). Fails when a target crashes or
# finds a fault; the input that did it is left in <out>/artifacts/.
#
# Seeds are kept in fuzz/corpus/<name>/ and are only read; what a run discovers goes to
# <out>/corpus/<name>/. The test command runs this as the CTest test "fuzz".
set -euo pipefail

seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
out="${KV_FUZZ_OUT:-$root/build-fuzz}"
cxx=${CXX_FUZZ:-clang++}
flags=(-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root")

# target:corpus name:sources it needs besides fuzz/<target>.cpp
targets=(
  "BlobFuzz:blob:favorites/BlobLayout.cpp"
  "HotkeyRowsFuzz:hotkeyrows:hotkeys/HotkeyRows.cpp"
  "ShapesBlobFuzz:shapesblob:markup/ShapesBlob.cpp"
)

mkdir -p "$out/artifacts"
status=0
for entry in "${targets[@]}"; do
  IFS=: read -r target corpus sources <<<"$entry"
  echo "== $target: building"
  srcs=("$root/fuzz/$target.cpp")
  for s in $sources; do srcs+=("$root/$s"); done
  "$cxx" "${flags[@]}" "${srcs[@]}" -o "$out/$target"

  mkdir -p "$out/corpus/$corpus"
  echo "== $target: running for ${seconds}s"
  if ! "$out/$target" "$out/corpus/$corpus" "$root/fuzz/corpus/$corpus" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$out/artifacts/$target-" 2>"$out/$target.log"; then
    echo "== $target: FAILED (see $out/$target.log and $out/artifacts/)" >&2
    tail -n 40 "$out/$target.log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$out/$target.log" | tail -n 2 || true
    echo "== $target: no fault found"
  fi
done
exit $status
