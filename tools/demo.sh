#!/usr/bin/env bash
# The whole job on this machine: installs what is missing, builds what the
# demo runs (pcsim, pennaro-pack and PENNARO.EXE; tools/test.sh builds the
# rest), ships a demo firmware update (an image one version newer than the
# demo board's, for the same model) with pennaro-pack, puts it in a
# subdirectory of a demo drive and runs it in pcsim on the demo board. The
# board then restarts warm and its update facility applies the image. Shows
# the firmware before, what the technician sees, pcsim's account of the
# variable, the restart and the update, and the firmware after.
#
#   tools/demo.sh            (PENNARO_BUILD=folder to build elsewhere than build/)
#   tools/demo.sh --seabios  the same update on QEMU with the reference firmware
#                            (refbios/) in flash, under FreeDOS (tools/refbios-demo.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PENNARO_BUILD:-build}
bash tools/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo  # as tools/test.sh, which then builds on it
# What the demo runs, and nothing else: tools/test.sh builds the rest.
targets=(pcsim pennaro-pack)
[ -f "$build/dos_dir.txt" ] && targets+=(dos_PENNARO_EXE)
# --seabios: the reference firmware and the capture tool as well.
[ "${1:-}" = --seabios ] && targets+=(refbios dos_BOARDCAP_EXE)
cmake --build "$build" -j2 --target "${targets[@]}"
[ "${1:-}" = --seabios ] && exec bash tools/refbios-demo.sh "$build"

board=boards/demo.toml
dos_dir=$(cat "$build/dos_dir.txt" 2>/dev/null || true)
exe=$dos_dir/PENNARO.EXE
[ -f "$exe" ] || { echo "demo: $exe was not built (the DOS build needs g++)" >&2; exit 1; }

demo=$build/demo
drive=$demo/drive
mkdir -p "$drive/TOOLS"
# Only the files this script makes: the drive holds nothing else.
rm -f "$demo/DEMOFW.BIN" "$demo/report.json" "$drive/TOOLS/UPDATE.EXE" "$drive/DEMOFW.EXE"

# The board's firmware as its file describes it, and a version one newer.
mapfile -t fw < <(python3 tools/scripts/demo_board.py "$board")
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

python3 tools/scripts/demo_report.py "$demo/report.json" "$status"
