#!/usr/bin/env bash
# Fetches Debian's seabios source package into a folder, through an apt
# state of its own: a deb-src list derived from this machine's own apt
# sources, its own package lists and cache. The system's apt configuration
# is read, never changed.
#   refbios/fetch-source.sh [DEST]     DEST: $PENNARO_SEABIOS_SRC or /var/cache/pennaro/seabios
# DEST ends up holding the unpacked source tree (DEST/src/...). Idempotent: a
# DEST that already holds a tree is left alone.
set -euo pipefail
dest=${1:-${PENNARO_SEABIOS_SRC:-/var/cache/pennaro/seabios}}
if [ -f "$dest/Makefile" ] && [ -f "$dest/src/fw/smm.c" ]; then
  echo "seabios source: $dest (already there)"
  exit 0
fi
command -v apt-get > /dev/null || { echo "seabios source: no apt-get here" >&2; exit 1; }
command -v dpkg-source > /dev/null || { echo "seabios source: dpkg-source missing (dpkg-dev)" >&2; exit 1; }

state=$(mktemp -d)
trap 'rm -rf -- "$state"' EXIT
mkdir -p -- "$state/lists/partial" "$state/cache/archives/partial" "$state/get"

# The deb-src entries: every "deb" entry of the machine's sources, as "deb-src".
sources=$state/sources.list
: > "$sources"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$f" >> "$sources"
done
parts=$state/sources.list.d
mkdir -p -- "$parts"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  # deb822 stanzas: the Types line becomes deb-src, the rest stays.
  sed 's/^Types:.*$/Types: deb-src/' "$f" > "$parts/$(basename -- "$f")"
done
[ -s "$sources" ] || ls "$parts"/*.sources > /dev/null 2>&1 ||
  { echo "seabios source: no apt sources on this machine" >&2; exit 1; }

apt_private=(-o Dir::Etc::SourceList="$sources" -o Dir::Etc::SourceParts="$parts" -o APT::Sandbox::User=root
  -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache" -o Debug::NoLocking=1)
apt-get "${apt_private[@]}" -qq update
(cd "$state/get" && apt-get "${apt_private[@]}" -qq source seabios > /dev/null)
tree=$(find "$state/get" -mindepth 1 -maxdepth 1 -type d -name 'seabios-*' | head -1)
[ -n "$tree" ] && [ -f "$tree/src/fw/smm.c" ] || { echo "seabios source: unpacking failed" >&2; exit 1; }
mkdir -p -- "$(dirname -- "$dest")"
rm -rf -- "$dest.new"
cp -a -- "$tree" "$dest.new"
mv -T -- "$dest.new" "$dest"
echo "seabios source: $dest ($(basename -- "$tree"))"
