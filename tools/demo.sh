#!/usr/bin/env bash
# The whole job on this machine: installs what is missing, builds the host
# tools and PENNARO.EXE, ships a demo firmware update (an image one version
# newer than the demo board's, for the same model) with pennaro-pack, puts
# it in a subdirectory of a demo drive and runs it in pcsim on the demo
# board. The board then restarts warm and its update facility applies the
# image. Shows the firmware before, what the technician sees, pcsim's
# account of the variable, the restart and the update, and the firmware after.
#
#   tools/demo.sh            (PENNARO_BUILD=folder to build elsewhere than build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PENNARO_BUILD:-build}
bash tools/setup.sh
cmake -S . -B "$build" -G Ninja
cmake --build "$build" -j2

board=boards/demo.toml
dos_dir=$(sed -n 's/^PENNARO_DOS_DIR:INTERNAL=//p' "$build/CMakeCache.txt")
exe=$dos_dir/PENNARO.EXE
[ -f "$exe" ] || { echo "demo: $exe was not built (the DOS build needs g++)" >&2; exit 1; }

demo=$build/demo
drive=$demo/drive
mkdir -p "$drive/TOOLS"
# Only the files this script makes: the drive holds nothing else.
rm -f "$demo/DEMOFW.BIN" "$demo/report.json" "$drive/TOOLS/UPDATE.EXE" "$drive/DEMOFW.EXE"

# The board's firmware as its file describes it, and a version one newer.
mapfile -t fw < <(python3 - "$board" <<'PY'
import re, sys, tomllib
f = tomllib.load(open(sys.argv[1], "rb"))["firmware"]
m = re.fullmatch(r"([A-Za-z])(\d+)\.(\d\d)([A-Za-z]?)", f["version"])
newer = f"{m[1]}{m[2]}.{int(m[3]) + 1:02d}" if int(m[3]) < 99 else f"{m[1]}{int(m[2]) + 1}.00"
for v in (f["model"], f["version"], f["date"], f["min_version"], newer):
    print(v)
PY
)
model=${fw[0]} version=${fw[1]} date=${fw[2]} min_version=${fw[3]} newer=${fw[4]}

echo
echo "== Board $board before the run: firmware $model $version ($date), oldest image accepted $min_version"
echo
echo "== Shipping firmware $newer for $model"
"$build/tools/pennaro-pack" make-image --output "$demo/DEMOFW.BIN" --size 1M --model "$model" \
  --version "$newer" --date 2017/01/02 --min-version "$min_version" --fill noise
"$build/tools/pennaro-pack" --exe "$exe" --image "$demo/DEMOFW.BIN" --name DEMOFW \
  --output "$drive/TOOLS/UPDATE.EXE"

echo
echo "== C:\\TOOLS\\UPDATE.EXE on the board: what the technician sees (a key is pressed at the pause)"
echo
status=0
"$build/sim/pcsim" --board "$board" --drive "$drive" --keys " " --report "$demo/report.json" \
  -- 'C:\TOOLS\UPDATE.EXE' || status=$?
echo

python3 - "$demo/report.json" "$status" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
status = int(sys.argv[2])
print("== pcsim's account")
if r.get("harnessError"):
    print(f"   the simulation stopped: {r['harnessError']}")
for v in r["variables"]:
    data = bytes.fromhex(v["data"])
    print(f"   variable stored   {v['name']} {{{v['guid']}}}, attributes {v['attributes']}, {len(data)} bytes:")
    for at in range(0, len(data), 16):
        print("                     " + " ".join(f"{b:02x}" for b in data[at:at + 16]))
    if len(data) >= 9:
        path = data[9:].decode("utf-16-le", "replace")
        print(f"                     Kind {data[0]}, Flags {data[1] | data[2] << 8:04X}h, TotalSize {data[3]}, "
              f"PlaceOffset {int.from_bytes(data[4:8], 'little'):08X}h, path {path}")
if not r["variables"]:
    print("   variable stored   none")
restart = r["restart"]
print("   restart           " + (f"warm, reset flag {restart['resetFlag']:04X}h at 0040h:0072h" if restart else "none"))
u = r["update"]
if u is None:
    print("   update            none")
elif u["applied"]:
    print(f"   update            applied: image read from {u['path']} at offset {u['placeOffset']}, "
          f"firmware record {u['newVersion']} written")
else:
    print(f"   update            refused: {u['reason']}")
print(f"   run               {r['instructions']} instructions, {r['dosCalls']} DOS calls, "
      f"{r['dosReadBytes']} bytes read from disk; pcsim exit status {status}")
fw = r["firmware"]
print()
print("== Board after the update: " + (f"firmware {fw['model']} {fw['version']} ({fw['date']})" if fw else "no firmware record"))
sys.exit(0 if status == 100 and u and u["applied"] else 1)
PY
