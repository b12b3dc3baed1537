#!/usr/bin/env bash
# The benchmark: figures that do not drift with the machine, each beside its
# target. The real PENNARO.EXE runs in pcsim (through bench/pcsim_tap.cpp,
# pcsim with a tap on the DOS services) on the demo board as a technician
# runs it: shipped with firmware images of 1, 4 and 16 MB whose record lies
# at the end, from C:\TOOLS (so with the copy to the root), with the pause.
# A fourth run of the 16 MB file with /X leaves the model check out; the
# difference between the two 16 MB runs is the check's own cost.
#
#   tools/bench.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j2 --target pennaro-pack pcsim-tap dos_PENNARO_EXE >/dev/null

dos_dir=$(cat "$build/dos_dir.txt" 2>/dev/null || true)
exe=$dos_dir/PENNARO.EXE
[ -f "$exe" ] || { echo "bench: $exe was not built (the DOS build needs g++)" >&2; exit 1; }
pack=$build/tools/pennaro-pack
tap=$build/bench/pcsim-tap
board=boards/demo.toml
work=$build/bench-runs
mkdir -p "$work"

# run NAME SIZE [OPTIONS...]: one shipped file in its own drive folder.
run() {
  local name=$1 size=$2
  shift 2
  local drive=$work/$name
  mkdir -p "$drive/TOOLS"
  rm -f "$drive/TOOLS/UPDATE.EXE" "$drive/NEWBIOS.EXE" "$work/$name.json"
  "$pack" make-image --output "$work/image-$size.bin" --size "$size" --model DEMO-BOARD --version P2.07 \
    --date 2017/01/02 --min-version 2.00 --fill noise >/dev/null
  "$pack" --exe "$exe" --image "$work/image-$size.bin" --name NEWBIOS --output "$drive/TOOLS/UPDATE.EXE" >/dev/null
  local status=0
  "$tap" --board "$board" --drive "$drive" --report "$work/$name.json" --keys " " \
    -- 'C:\TOOLS\UPDATE.EXE' "$@" || status=$?
  [ "$status" = 100 ] || { echo "bench: the $name run ended with status $status" >&2; exit 1; }
  rm -f "$work/image-$size.bin"
}

run 1M 1M
run 4M 4M
run 16M 16M
run 16M-X 16M /X

# The ROM area's record search alone: the program on a board without a
# record, and on the same board with a damaged one (its sum is not 0) at the
# very end of the area, where the search passes over the whole area twice.
rom_run() {
  local name=$1 board=$2
  mkdir -p "$work/$name"
  cp "$exe" "$work/$name/PENNARO.EXE"
  local status=0
  "$tap" --board "$board" --drive "$work/$name" --report "$work/$name.json" -- 'C:\PENNARO.EXE' > /dev/null || status=$?
  [ "$status" = 1 ] || { echo "bench: the $name run ended with status $status" >&2; exit 1; }
}
{ printf '$CN1368$'; head -c 56 /dev/zero | tr '\0' '\1'; } > "$work/damaged-record.bin"
{ cat boards/no-record.toml; printf '\n[[memory]]\naddress = 0xFFFC0\nfile = "damaged-record.bin"\n'; } \
  > "$work/damaged-record.toml"
rom_run rom-none boards/no-record.toml
rom_run rom-twice "$work/damaged-record.toml"

python3 tools/scripts/bench_figures.py "$exe" "$work"
# The shipped files and their copies take some 70 MB: only the reports stay.
for name in 1M 4M 16M 16M-X; do rm -f "$work/$name/TOOLS/UPDATE.EXE" "$work/$name/NEWBIOS.EXE"; done
rm -f "$work/rom-none/PENNARO.EXE" "$work/rom-twice/PENNARO.EXE"
