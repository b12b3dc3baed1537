#!/usr/bin/env bash
# The whole update on the reference firmware, as a technician meets it:
# QEMU with refbios P2.03 in its flash boots FreeDOS from drive C:, C:\TOOLS\UPDATE.EXE
# (the real program, shipping refbios P2.10) stores its request through the
# SMI, a key answers DOS's pause, the machine restarts warm, the firmware's
# update facility writes the image into the flash and restarts again, and
# the new firmware starts. Then the host compares the flash file with the
# image. Run through `tools/demo.sh --seabios`, which builds first.
#   tools/refbios-demo.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)   # the test script it runs changes folder
refbios=$build/tests/seabios/refbios
freedos=${PENNARO_FREEDOS_DIR:-../shared/freedos}
for f in "$refbios/REFOLD.BIN" "$refbios/REFNEW.BIN" "$freedos/freedos-boot-1440k.img"; do
  [ -f "$f" ] || { echo "demo: $f is missing (the seabios tier was not built: see cmake's 'Tests not built')" >&2; exit 1; }
done
work=$build/demo-seabios
mkdir -p -- "$work"

echo "== QEMU pc, flash unit 0: the reference firmware P2.03; FreeDOS boots, then"
echo "   C:\\TOOLS\\UPDATE.EXE ships refbios P2.10 (packed by pennaro-pack). Running..."
status=0
bash tests/seabios/seabios_test.sh loop pc "$build" "$work" "$refbios" "$freedos" > "$work/test.txt" 2>&1 || status=$?
run=$work/loop-pc/run
# A screen as the machine showed it: the snapshot with the given text, the
# first or the last one that has it.
screen_with() {
  awk -v want="$1" -v which="$2" '
    /^=== / { if (buf != "" && index(buf, want)) { hit = buf; if (which == "first") { print hit; done = 1; exit } }
              buf = ""; next }
    { buf = buf $0 "\n" }
    END { if (!done && hit != "") printf "%s", hit }' "$run/screens.txt" | grep -a -v '^$' | sed 's/^/   | /'
}
echo
echo "== The program, up to DOS's pause (a key is pressed through QEMU's monitor)"
screen_with "Press any key to continue" first | tail -14
echo
echo "== The firmware at the restarts (its debug port)"
grep -a -E '^(Attempting a hard reboot|update)' "$run/seabios.txt" | sed 's/^/   /'
echo
echo "== The next start's first screen"
screen_with "Firmware PENNARO-QEMU P2.10" first | head -4
echo
before=$(mtype -i "$work/loop-pc/C.IMG@@32256" ::CAP1/BOARD.TOM | tr -d '\r' | sed -n 's/^name = "capture of \(.*\)"$/\1/p')
after=$(mtype -i "$work/loop-pc/C.IMG@@32256" ::CAP2/BOARD.TOM | tr -d '\r' | sed -n 's/^name = "capture of \(.*\)"$/\1/p')
echo "== Firmware version, as BOARDCAP.EXE read the record under DOS: $before -> $after"
if cmp -s "$work/loop-pc/FLASH.BIN" "$refbios/REFNEW.BIN"; then
  echo "== The flash file is byte for byte the shipped image ($(stat -c %s "$refbios/REFNEW.BIN") bytes)"
else
  echo "== The flash file DIFFERS from the shipped image"
fi
[ "$status" = 0 ] || { echo "demo: the run did not end as it should:"; tail -5 "$work/test.txt"; exit 1; }
