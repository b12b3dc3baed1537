#!/usr/bin/env bash
# Prints the folder that holds the FreeDOS boot floppy and FAT16 boot sector
# (freedos-boot-1440k.img, freedos-fat16-bootsector.bin): PENNARO_FREEDOS_DIR
# when set, else ../shared/freedos beside the repository. Exit 1 with the
# reason on stderr when neither holds them.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
dir=${PENNARO_FREEDOS_DIR:-$repo/../shared/freedos}
for f in freedos-boot-1440k.img freedos-fat16-bootsector.bin; do
  if [ ! -f "$dir/$f" ]; then
    echo "no $f in $dir (PENNARO_FREEDOS_DIR names another folder)" >&2
    exit 1
  fi
done
cd "$dir" && pwd
