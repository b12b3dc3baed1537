#!/usr/bin/env bash
# Runs HWCHECK.EXE in pcsim on a board of the given kind and checks its
# output and pcsim's report.
#   pcsim_hw.sh PCSIM HWCHECK.EXE KIND WORK_DIR     KIND: intel | no-kbc | amd
set -euo pipefail
pcsim=$1
exe=$2
kind=$3
work=$4/$kind
rm -rf -- "$work"
mkdir -p -- "$work/drive"
cp "$exe" "$work/drive/HWCHECK.EXE"

fail() {
  echo "FAIL: $kind: $*"
  exit 1
}

# Memory the checks read: 512 bytes at 1 MB with "$PENNARO" straddling
# offset 256, and the last 16 bytes below 4 GB.
{ printf '\x11\x22\x33\x44'; head -c 249 /dev/zero; printf '$PENNARO'; head -c 251 /dev/zero; } > "$work/high.bin"
printf '\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF' > "$work/top.bin"

case $kind in
  intel) cpu='vendor = "GenuineIntel"
family = 6'; kbc='present = true' ;;
  no-kbc) cpu='vendor = "GenuineIntel"
family = 6'; kbc='present = false
a20 = true' ;;
  amd) cpu='vendor = "AuthenticAMD"
family = 0x10
[[cpu.msr]]
index = 0xC001001F
value = 0x10'; kbc='present = true' ;;
  *) fail "unknown board kind" ;;
esac

cat > "$work/board.toml" <<TOML
name = "hwcheck-$kind"
[firmware]
model = "DEMO-BOARD"
version = "P2.05"
date = "2016/03/09"
min_version = "2.00"
record_address = 0xF8000
[[memory]]
address = 0x100000
file = "high.bin"
[[memory]]
address = 0xFFFFFFF0
file = "top.bin"
[pci]
ecam_base = 0xE0000000
[[pci.device]]
bus = 0
device = 0
function = 0
vendor = 0x8086
device_id = 0x29C0
class = 0x060000
[[pci.device]]
bus = 0
device = 0x1F
function = 0
vendor = 0x8086
device_id = 0x27B8
class = 0x060100
header_type = 0x80
[[pci.device]]
bus = 0
device = 0x1F
function = 2
vendor = 0x8086
device_id = 0x27C1
class = 0x010601
[cpu]
$cpu
[kbc]
$kbc
TOML

set +e
"$pcsim" --board "$work/board.toml" --drive "$work/drive" --report "$work/report.json" \
  -- 'C:\HWCHECK.EXE' > "$work/out.txt" 2> "$work/err.txt"
code=$?
set -e
cat "$work/out.txt"
[ "$code" = 0 ] || fail "exit code $code: $(cat "$work/err.txt")"
grep -q 'hwcheck: all checks passed' "$work/out.txt" || fail "not every check held"
grep -q 'window discovered: ok (E0000000)' "$work/out.txt" || fail "window not at E0000000h"
report=$(cat "$work/report.json")
field() { grep -o "\"$1\": [^,]*" <<< "$report" | head -1 | sed 's/.*: //'; }
[ "$(field flatSegmentLoaded)" = true ] || fail "flat segment not loaded"
[ "$(field kbcWritesWhileBusy)" = 0 ] || fail "a byte was written to a busy controller"
case $kind in
  intel | no-kbc) [ "$(field a20)" = true ] || fail "A20 off" ;;
esac
if [ "$kind" = amd ]; then
  grep -q 'NB_CFG bit 46 set: ok' "$work/out.txt" || fail "NB_CFG not checked"
else
  grep -q '"msrAccesses": \[\]' "$work/report.json" || fail "MSR instruction on a board that is not AMD family 10h"
fi
echo "$kind: instructions $(field instructions)"
