#!/usr/bin/env bash
# Puts the SQLite amalgamation (sqlite3.c, sqlite3.h) into DESTDIR, built from Debian's own source
# package for sqlite3 so that it carries Debian's patches.
#
# The machine's apt configuration is never changed: a private source list (the machine's Debian
# sources with source packages added), a private lists directory and a private cache all live inside
# DESTDIR. apt checks the downloaded archives against the signed index as usual.
#
# Does nothing when DESTDIR/sqlite3.c and DESTDIR/sqlite3.h already exist. Prints the version used.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 DESTDIR" >&2
  exit 2
fi

mkdir -p "$1"
dest=$(cd "$1" && pwd)

print_version() {
  local v
  v=$(sed -n 's/^#define SQLITE_VERSION[[:space:]]*"\([^"]*\)".*/\1/p' "$dest/sqlite3.h")
  echo "SQLite version: ${v:-unknown}"
}

if [ -f "$dest/sqlite3.c" ] && [ -f "$dest/sqlite3.h" ]; then
  print_version
  exit 0
fi

for tool in apt-get dpkg-source tclsh make "${KESTRAVA_BUILD_CC:-cc}"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "fetch-sqlite: '$tool' is missing (run scripts/install-deps.sh)" >&2
    exit 1
  fi
done

work="$dest/work"
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/download"

# Private source list: the machine's Debian entries, with source packages enabled.
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  sourcelist="$work/kestrava.sources"
  sed -E 's/^Types:.*/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources > "$sourcelist"
elif [ -f /etc/apt/sources.list ]; then
  sourcelist="$work/kestrava.list"
  {
    grep -E '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list || true
    grep -E '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list | sed -E 's/^([[:space:]]*)deb([[:space:]])/\1deb-src\2/' || true
  } > "$sourcelist"
else
  echo "fetch-sqlite: no Debian source list found in /etc/apt" >&2
  exit 1
fi

apt_opts=(
  -o "Dir::Etc::sourcelist=$sourcelist"
  -o "Dir::Etc::sourceparts=-"
  -o "Dir::State::Lists=$work/lists"
  -o "Dir::Cache=$work/cache"
  -o "Dir::Cache::archives=$work/cache/archives"
  -o "APT::Get::List-Cleanup=0"
)

# As root, apt drops to its sandbox user for downloads; let it write into our private folders.
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
  chown -R _apt "$work/lists" "$work/cache" "$work/download"
fi

echo "fetch-sqlite: reading the package index (private configuration)"
apt-get "${apt_opts[@]}" -qq update

echo "fetch-sqlite: downloading the sqlite3 source package"
(cd "$work/download" && apt-get "${apt_opts[@]}" -qq source --download-only sqlite3)

dsc=$(ls "$work/download"/sqlite3_*.dsc | head -n 1)
if [ ! -f "$dsc" ]; then
  echo "fetch-sqlite: no .dsc downloaded" >&2
  exit 1
fi

# The .dsc came through apt, which checked it against the signed index; dpkg-source checks the
# archives against the .dsc's checksums. (Its own signature check warns without debian-keyring.)
echo "fetch-sqlite: unpacking $(basename "$dsc")"
(cd "$work" && dpkg-source -x "$dsc" src >/dev/null)

echo "fetch-sqlite: building the amalgamation"
mkdir -p "$work/build"
# Making the amalgamation runs programs built on this machine, so it uses the host compiler even
# when called from a cross build (which may have put its own compiler into CC).
(
  cd "$work/build"
  unset CFLAGS CPPFLAGS LDFLAGS CXX CXXFLAGS
  export CC="${KESTRAVA_BUILD_CC:-cc}"
  "$work/src/configure" --disable-tcl >/dev/null
  make -s sqlite3.c >/dev/null
)

cp "$work/build/sqlite3.c" "$work/build/sqlite3.h" "$dest/"
if [ -f "$work/build/sqlite3ext.h" ]; then cp "$work/build/sqlite3ext.h" "$dest/"; fi
rm -rf "$work"
print_version
