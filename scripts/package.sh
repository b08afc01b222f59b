#!/usr/bin/env bash
# Makes the release package build/kestrava-<version>-win32.zip (the executable, README.md and LICENSE)
# with CPack, after installing what is missing and building in build/ as the other scripts do. Safe to
# run again; prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

bash scripts/install-deps.sh
kv_configure build >/dev/null
kv_build build kestrava
(cd build && cpack -G ZIP >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
echo "$PWD/build/kestrava-$version-win32.zip"
