#!/usr/bin/env bash
# Builds Kestrava and runs every test headless (unit, in-process window and end-to-end tests) inside a
# private Xvfb + openbox + Wine environment. Extra arguments go to ctest (e.g. -R Frame, -L e2e).
# Tests hold the CTest resource lock "kestrava_display", so they run one at a time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

generator=()
if [ ! -f build/CMakeCache.txt ] && command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
cmake -S . -B build "${generator[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)"

exec bash scripts/with-test-env.sh build -- \
  ctest --test-dir build --output-on-failure --no-tests=error "$@"
