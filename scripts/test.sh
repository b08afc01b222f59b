#!/usr/bin/env bash
# Builds Kestrava and runs every test headless (unit, in-process window and end-to-end tests) inside a
# private Xvfb + openbox + Wine environment. Extra arguments go to ctest (e.g. -R Frame, -L e2e).
# Tests hold the CTest resource lock "kestrava_display", so they run one at a time.
#
# Everything is also built a second time with clang (build/clang, warnings as errors) to keep the code
# portable between compilers; only the GCC build's tests are run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

bash scripts/install-deps.sh
kv_configure build
kv_build build
echo "test.sh: building with the second compiler (clang) into build/clang" >&2
second_start=$(date +%s)
kv_build_second_compiler
echo "test.sh: the second compiler's build took $(( $(date +%s) - second_start )) s" >&2

exec bash scripts/with-test-env.sh build -- \
  ctest --test-dir build --output-on-failure --no-tests=error "$@"
