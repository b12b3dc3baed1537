#!/usr/bin/env bash
# Builds the reference firmware: Debian's SeaBIOS source with the project's
# changes (refbios/src, copied in; refbios/patches, applied in order) and
# refbios/config, then stamps its firmware information record twice:
#   refbios/build.sh SOURCE OUT
# SOURCE: the unpacked seabios source (refbios/fetch-source.sh). OUT/tree is
# the patched copy; OUT/REFOLD.BIN and OUT/REFNEW.BIN the two versions of one
# build (the flash's firmware and the update's image); their record fields
# are given by REFBIOS_* below.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=${1:?source folder}
out=${2:?output folder}
model=${REFBIOS_MODEL:-PENNARO-QEMU}
[ -f "$src/src/fw/smm.c" ] || { echo "refbios: no seabios source in $src" >&2; exit 1; }

mkdir -p -- "$out"
tree=$out/tree
# A fresh copy when the source, the changes or the config are newer.
stamp=$out/tree.stamp
if [ ! -f "$stamp" ] || [ -n "$(find "$here/src" "$here/patches" "$here/config" "$src/Makefile" -newer "$stamp" -print -quit)" ]; then
  rm -rf -- "$tree"
  cp -a -- "$src" "$tree"
  cp -r -- "$here/src/." "$tree/src/"
  for p in "$here"/patches/*.patch; do
    patch -s -p1 -d "$tree" < "$p"
  done
  cp -- "$here/config" "$tree/.config"
  make -s -C "$tree" PYTHON=python3 olddefconfig > /dev/null
  touch -- "$stamp"
fi
make -s -C "$tree" PYTHON=python3 -j2 out/bios.bin > "$out/make.log" 2>&1 || { cat "$out/make.log" >&2; exit 1; }
python3 "$here/stamp-record.py" "$tree/out/bios.bin" "$out/REFOLD.BIN" --model "$model" \
  --version "${REFBIOS_OLD_VERSION:-P2.03}" --date "${REFBIOS_OLD_DATE:-2015/11/20}" --min-version 2.00
python3 "$here/stamp-record.py" "$tree/out/bios.bin" "$out/REFNEW.BIN" --model "$model" \
  --version "${REFBIOS_NEW_VERSION:-P2.10}" --date "${REFBIOS_NEW_DATE:-2017/05/01}" --min-version 2.00
