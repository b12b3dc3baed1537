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

dos_dir=$(sed -n 's/^PENNARO_DOS_DIR:INTERNAL=//p' "$build/CMakeCache.txt")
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

python3 - "$exe" "$work" <<'PY'
import json, os, sys
exe, work = sys.argv[1], sys.argv[2]

# The load image as the MZ header declares it: the file's pages less the header.
h = open(exe, "rb").read(32)
word = lambda at: h[at] | h[at + 1] << 8
image_end = word(4) * 512 - (512 - word(2) if word(2) else 0)
load_image = image_end - word(8) * 16

sizes = ("1M", "4M", "16M")
runs = {}
for name in sizes + ("16M-X",):
    r = json.load(open(os.path.join(work, name + ".json")))
    r["fileBytes"] = os.path.getsize(os.path.join(work, name, "TOOLS", "UPDATE.EXE"))
    r["appended"] = r["fileBytes"] - image_end  # Place_Offset and the image: what the model check scans
    runs[name] = r

verdict = lambda ok: "met" if ok else "MISSED"
print("Whole runs: C:\\TOOLS\\UPDATE.EXE on boards/demo.toml, record at the end of the image, copy to the root, pause")
print()
print("| Figure | 1 MB image | 4 MB image | 16 MB image | Target (16 MB run) | |")
print("|---|---|---|---|---|---|")
def line(figure, values, target="", ok=None):
    print(f"| {figure} | " + " | ".join(values) + f" | {target} | {'' if ok is None else verdict(ok)} |")
line("size of the shipped file (bytes)", [str(runs[n]["fileBytes"]) for n in sizes])
line("instructions executed", [str(runs[n]["instructions"]) for n in sizes])
line("DOS calls", [str(runs[n]["dosCalls"]) for n in sizes])
line("bytes read from disk", [str(runs[n]["dosReadBytes"]) for n in sizes])
line("bytes written to disk", [str(runs[n]["fileWriteBytes"]) for n in sizes])
ipb = {n: runs[n]["instructions"] / runs[n]["fileBytes"] for n in sizes}
rpb = {n: runs[n]["dosReadBytes"] / runs[n]["fileBytes"] for n in sizes}
line("instructions per byte of the file", [f"{ipb[n]:.3f}" for n in sizes], "≤ 6", ipb["16M"] <= 6)
line("bytes read per byte of the file", [f"{rpb[n]:.4f}" for n in sizes], "≤ 2.1", rpb["16M"] <= 2.1)

c, x = runs["16M"], runs["16M-X"]
scanned = c["appended"]
ci = (c["instructions"] - x["instructions"]) / scanned
cr = (c["dosReadBytes"] - x["dosReadBytes"]) / scanned
pause = runs["1M"]["pauseMemory"]["bytes"]
print()
print("| Figure | Value | Target | |")
print("|---|---|---|---|")
print(f"| load image of PENNARO.EXE | {load_image} bytes ({load_image / 1024:.1f} KB) | ≤ 64 KB | {verdict(load_image <= 65536)} |")
print(f"| conventional memory the program owns during the pause | {pause} bytes ({pause / 1024:.1f} KB) | ≤ 160 KB | "
      f"{verdict(pause <= 160 * 1024)} |")
print(f"| model check over the 16 MB image ({scanned} bytes scanned): instructions per byte | {ci:.3f} | ≤ 4 | {verdict(ci <= 4)} |")
print(f"| model check: bytes read per byte scanned | {cr:.4f} | ≤ 1.05 | {verdict(cr <= 1.05)} |")

# Straight lines through the 1 MB and 16 MB runs, checked against the 4 MB run.
a, b, m = runs["1M"], runs["16M"], runs["4M"]
print()
print("Growth with the size of the image (fixed part + per byte of image; the 4 MB run as predicted / measured):")
for key, what in (("instructions", "instructions"), ("dosReadBytes", "bytes read"), ("fileWriteBytes", "bytes written"),
                  ("dosCalls", "DOS calls")):
    slope = (b[key] - a[key]) / (b["appended"] - a["appended"])
    fixed = a[key] - slope * a["appended"]
    print(f"  {what:13} {fixed:12.0f} + {slope:.5f} per byte   (4 MB: {fixed + slope * m['appended']:.0f} / {m[key]})")
print()
print("The model check's figures are the 16 MB run less the same file's run with /X, over the bytes behind the load image.")
print("Memory: the program's blocks in the DOS memory chain (with their 16-byte headers) when it asks DOS to run the pause.")
PY
# The shipped files and their copies take some 70 MB: only the reports stay.
for name in 1M 4M 16M 16M-X; do rm -f "$work/$name/TOOLS/UPDATE.EXE" "$work/$name/NEWBIOS.EXE"; done
