#!/usr/bin/env bash
# Benchmark of the image model check, run by the real PENNARO.EXE in pcsim:
# instructions executed and bytes read from disk per byte of firmware image
# scanned. Two shipped files whose images differ only in size (record at the
# end, pseudo-random filler) are run to the end of the check; the differences
# of the counters over the difference of the sizes give the cost per byte,
# free of the run's fixed costs. A third run with /X gives the check's whole
# cost over the large image.
#
#   tools/bench-model-check.sh [BUILD_DIR] [LARGE_BYTES] [SMALL_BYTES]
set -euo pipefail
build=${1:-build}
large=${2:-16M}
small=${3:-1M}
pack=$build/tools/pennaro-pack
pcsim=$build/sim/pcsim
exe=$build/dos/PENNARO.EXE
board=$(cd "$(dirname "$0")/.." && pwd)/boards/demo.toml
for f in "$pack" "$pcsim" "$exe" "$board"; do
  [ -e "$f" ] || { echo "bench-model-check: $f is missing (build first)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the shipped file of the given image size with the given options;
# prints "instructions dosReadBytes".
run() {
  local size=$1; shift
  local tag=${1:-}
  local report="$work/report-$size${tag#/}.json"
  mkdir -p "$work/$size"
  "$pack" make-image --output "$work/img$size" --size "$size" --model DEMO-BOARD --version P2.07 \
    --date 2017/01/02 --min-version 2.00 --fill noise >/dev/null
  "$pack" --exe "$exe" --image "$work/img$size" --name NEWBIOS --output "$work/$size/PENNARO.EXE" >/dev/null
  "$pcsim" --quiet --board "$board" --drive "$work/$size" --report "$report" \
    -- 'C:\PENNARO.EXE' /C "$@" >/dev/null 2>&1 || true
  python3 -c "import json,sys; r=json.load(open(sys.argv[1])); print(r['instructions'], r['dosReadBytes'])" \
    "$report"
}

bytes() { python3 -c "import sys; s=sys.argv[1]; u={'K':1024,'M':1048576}.get(s[-1],1); print(int(s.rstrip('KM'))*u)" "$1"; }

read -r il rl < <(run "$large")
read -r is rs < <(run "$small")
read -r ix rx < <(run "$large" /X)
nl=$(bytes "$large"); ns=$(bytes "$small")
python3 - "$il" "$rl" "$is" "$rs" "$ix" "$rx" "$nl" "$ns" <<'PY'
import sys
il, rl, is_, rs, ix, rx, nl, ns = map(int, sys.argv[1:])
print(f"image sizes            {nl} and {ns} bytes, record at the end")
print(f"instructions           {il} and {is_} (whole runs); {ix} with /X")
print(f"bytes read from disk   {rl} and {rs}; {rx} with /X")
print(f"per byte scanned       {(il - is_) / (nl - ns):.3f} instructions, {(rl - rs) / (nl - ns):.4f} bytes read (difference of the two sizes)")
print(f"check over {nl} bytes  {(il - ix) / nl:.3f} instructions per byte, {(rl - rx) / nl:.4f} bytes read per byte (against /X)")
PY
