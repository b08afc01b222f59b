#!/usr/bin/env bash
# Makes the README's screenshots (docs/images/) from the real program, running headless under Xvfb as
# the tests do; run it again after a change to what the main window or the overlay shows.
#   bash scripts/screenshots.sh            the README's pictures into docs/images/
#   bash scripts/screenshots.sh DIR --all  also the frame empty and with favorites at 96, 144 and 192 DPI
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
out="${1:-docs/images}"
shift || true
bash scripts/install-deps.sh
kv_configure build
kv_build build
build=$(pwd)/build
export KV_EXE="$build/kestrava.exe" KV_WININFO_EXE="$build/e2e-tools/kestrava-wininfo.exe" KV_BUILD_DIR="$build" KV_SOURCE_DIR="$(pwd)" KV_TEST_NAME=screenshots
export PYTHONPATH="$(pwd)/tests/e2e" PYTHONDONTWRITEBYTECODE=1
dpis=96
if [ "${1:-}" = "--all" ]; then dpis="96 144 192"; fi
for dpi in $dpis; do
  KV_DPI=$dpi bash scripts/with-test-env.sh build -- python3 -u scripts/screenshots.py "$out" "$@"
done
