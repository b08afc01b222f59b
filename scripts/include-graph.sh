#!/usr/bin/env bash
# Prints the folder include graph of Kestrava's own code: one line per folder, the folders its files
# include ("favorites: db kit viewer"), with a line "sqlite3.h: ..." naming the folders that include
# SQLite's header themselves, and a last line saying whether the graph has a circle. The tests and the
# benchmark are left out: they may include anything.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The folders of the application's code, as the build lists them, and the resources.
read -r -a folders <<< "$(sed -nE 's/^set\(KESTRAVA_FOLDERS (.*)\)$/\1/p' "$root/CMakeLists.txt") res"

declare -A edges
for folder in "${folders[@]}"; do
  [ -d "$root/$folder" ] || continue
  targets=$(grep -hoE '^#include "[a-z]+/' "$root/$folder"/*.{h,cpp} 2>/dev/null |
    sed -E 's/^#include "([a-z]+)\/$/\1/' | grep -vx "$folder" | sort -u | tr '\n' ' ' || true)
  edges[$folder]="${targets% }"
  echo "$folder: ${edges[$folder]}"
done

sqlite_users=$(grep -lE '^#include <sqlite3\.h>' "$root"/*/*.{h,cpp} 2>/dev/null |
  sed -E "s|^$root/([a-z]+)/.*|\1|" | grep -vxE 'tests|bench|fuzz' | sort -u | tr '\n' ' ' || true)
echo "sqlite3.h: ${sqlite_users% }"

# A circle: a folder reached again from itself.
declare -A state # 1 = on the current path, 2 = done
circle=""
visit() {
  local node=$1 next
  state[$node]=1
  for next in ${edges[$node]:-}; do
    if [ "${state[$next]:-0}" = 1 ]; then circle="$circle $node->$next"; fi
    if [ "${state[$next]:-0}" = 0 ]; then visit "$next"; fi
  done
  state[$node]=2
}
for folder in "${!edges[@]}"; do
  [ "${state[$folder]:-0}" = 0 ] && visit "$folder"
done
if [ -n "$circle" ]; then
  echo "circle:$circle"
  exit 1
fi
echo "no circle"
