#!/usr/bin/env bash
# The project's programs on QEMU with SeaBIOS, through tools/qemu-run.sh.
#   qemu_test.sh CASE MACHINE BUILD_DIR WORK_DIR        MACHINE: pc | q35
# CASE:
#   hw             ROMPLANT.EXE, then QEMUHW.EXE: every hardware check holds,
#                  and the record lies in the F-segment room SeaBIOS reports free
#   update         the shipped file with a matching image from C:\TOOLS with
#                  /C: the model check, the copy, one SMI, "Set Varible Fail !!"
#   another_model  the same shipped file, an image for another model: refused
#                  before anything is written or raised
#   no_record      the shipped file on SeaBIOS's own ROM area: no record there
#   dostest        the DOS runtime's self-test, the pause included
#   unserved       a DOS call the loader does not serve ends the run, named
set -euo pipefail
test=$1
machine=$2
build=$3
work=$4/$test-$machine
rm -rf -- "$work"
mkdir -p -- "$work/c/TOOLS"
run=$(cd "$(dirname "$0")/../.." && pwd)/tools/qemu-run.sh
dos=$build/dos
pack=$build/tools/pennaro-pack

fail() {
  echo "FAIL: $test on $machine: $*"
  exit 1
}
# The run's output file must hold exactly the given lines.
holds_exactly() {
  local file=$1
  shift
  printf '%s\n' "$@" | cmp -s - "$file" && return 0
  echo "--- $file holds:"
  cat -A "$file" 2> /dev/null || echo "(nothing)"
  echo "--- expected:"
  printf '%s\n' "$@" | cat -A
  return 1
}
# qemu-run.sh with the work folder kept; its exit status in $status.
qemu_run() {
  set +e
  bash "$run" --machine "$machine" --build "$build" --work "$work/run" --timeout 120 "$@" > "$work/out.txt" 2>&1
  status=$?
  set -e
  cat "$work/out.txt"
}
stdout_lines() { tr -d '\r' < "$work/run/stdout.txt" > "$work/stdout.lines"; echo "$work/stdout.lines"; }
screen_lines() { sed -n 's/^screen //p' "$work/run/log.txt" > "$work/screen.lines"; echo "$work/screen.lines"; }
# The SMIs a program raised through B2h with the set-variable code (EFh).
program_smis() { grep -c '<- EFh' "$work/run/smis.txt" || true; }

# The board's record and the image: the same model, the image's version at
# the board's minimum (the lowest that passes); for another_model a model
# the board is not.
model=KOV-H110M
record="$model P2.03 2015/11/20 2.05"
shipped() {
  "$pack" make-image --output "$work/IMAGE.BIN" --size 1048576 --model "$1" --version P2.05 \
    --date 2016/03/09 --min-version 2.00 > /dev/null
  "$pack" --exe "$dos/PENNARO.EXE" --image "$work/IMAGE.BIN" --name ABCDEFGH \
    --output "$work/c/TOOLS/UPDATE.EXE" > /dev/null
  cp -- "$work/c/TOOLS/UPDATE.EXE" "$work/UPDATE.EXE"
}

case $test in
  hw)
    qemu_run --record "$record" "$dos/QEMUHW.EXE" "$machine"
    [ "$status" = 0 ] || fail "exit status $status"
    grep -qx 'qemuhw: all checks passed' "$(stdout_lines)" || fail "not every check held"
    # SeaBIOS names the F-segment room it left free and cleared.
    read -r from to < <(sed -n 's/^Space available for UMB: .*, \([0-9a-f]*\)-\([0-9a-f]*\)$/\1 \2/p' \
      "$work/run/seabios.txt")
    at=$(sed -n 's/^\$CN1368\$ \([0-9A-F]*\)h: .*/\1/p' "$work/run/log.txt")
    [ -n "$from" ] && [ -n "$at" ] || fail "no free F-segment room in SeaBIOS's log, or no record placed"
    (( 16#$at >= 16#$from && 16#$at + 64 <= 16#$to )) ||
      fail "record at ${at}h outside SeaBIOS's free room ${from}h-${to}h"
    grep -q '^PAM0 10h -> 30h -> 10h$' "$work/run/log.txt" || fail "PAM0 not opened and closed again"
    echo "record at ${at}h, within SeaBIOS's free F-segment room ${from}h-${to}h"
    ;;

  update)
    shipped "$model"
    qemu_run --drive "$work/c" --record "$record" 'C:\TOOLS\UPDATE.EXE' /C
    [ "$status" = 1 ] || fail "exit status $status, not 1"
    holds_exactly "$(stdout_lines)" "Program is finding ModelName..." "ROMModelName = $model" \
      "CurrentModelName = $model" "ROMModelName = $model" \
      "ProjectMajorVersion = 2, ProjectMinorVersion = 5" "CurBIOSMinMajor = 2, CurBIOSMinMinor = 5" \
      "Program is finding Offset..." "Program is copying file, please wait..." ||
      fail "unexpected standard output"
    grep -qx '0E|Pennaro v1.0.17' "$(screen_lines)" || fail "no yellow banner on the screen"
    tail -1 "$work/screen.lines" | grep -qx '07|Set Varible Fail !!' || fail "the run did not end in the failed write"
    cmp "$work/c/ABCDEFGH.EXE" "$work/UPDATE.EXE" || fail "the copy in the root differs from the program's file"
    cmp "$work/c/TOOLS/UPDATE.EXE" "$work/UPDATE.EXE" || fail "the program's file changed"
    # One SMI with the set request: AX 03EFh, DX the FADT's port, EBX the
    # request block in conventional memory and ESI its CommandStatus (+20h).
    [ "$(program_smis)" = 1 ] || fail "$(program_smis) SMIs with the set request, not 1"
    smi=$(grep '<- EFh' "$work/run/smis.txt")
    ebx=$(sed 's/.*EBX=\([0-9a-f]*\).*/\1/' <<< "$smi")
    esi=$(sed 's/.*ESI=\([0-9a-f]*\).*/\1/' <<< "$smi")
    [[ $smi == *"EAX=000003ef"* && $smi == *"EDX=000000b2"* ]] || fail "SMI registers: $smi"
    (( 16#$ebx > 16#30000 && 16#$ebx < 16#A0000 && 16#$esi == 16#$ebx + 32 )) || fail "SMI block: $smi"
    echo "copy: \\ABCDEFGH.EXE, $(stat -c %s "$work/c/ABCDEFGH.EXE") bytes, identical to C:\\TOOLS\\UPDATE.EXE"
    ;;

  another_model)
    shipped OTHER-BOARD
    qemu_run --drive "$work/c" --record "$record" 'C:\TOOLS\UPDATE.EXE' /C
    [ "$status" = 1 ] || fail "exit status $status, not 1"
    holds_exactly "$(stdout_lines)" "Program is finding ModelName..." "ROMModelName = OTHER-BOARD" \
      "CurrentModelName = $model" "ROMModelName = OTHER-BOARD" "The BIOS file does not support this model!!" ||
      fail "unexpected standard output"
    grep -qx '0E|Pennaro v1.0.17' "$(screen_lines)" || fail "no yellow banner on the screen"
    [ ! -e "$work/c/ABCDEFGH.EXE" ] || fail "a copy was made"
    grep -q '^written back' "$work/out.txt" && fail "the drive changed"
    [ "$(program_smis)" = 0 ] || fail "an SMI was raised"
    ;;

  no_record)
    shipped "$model"
    qemu_run --drive "$work/c" --no-record 'C:\TOOLS\UPDATE.EXE' /C
    [ "$status" = 1 ] || fail "exit status $status, not 1"
    holds_exactly "$(screen_lines)" '0E|Pennaro v1.0.17' '07|This utility is not for this platform!' ||
      fail "unexpected screen"
    [ ! -s "$work/run/stdout.txt" ] || fail "standard output written"
    [ "$(program_smis)" = 0 ] || fail "an SMI was raised"
    ;;

  dostest)
    qemu_run --no-record "$dos/DOSTEST.EXE" alpha /B
    [ "$status" = 0 ] || fail "exit status $status"
    grep -qx 'selftest: all groups passed' "$(stdout_lines)" || fail "no closing line"
    grep -qx 'Press any key to continue . . .' "$work/stdout.lines" || fail "the pause did not run"
    grep -q CONSOLE-ONLY "$work/stdout.lines" && fail "console text in the standard output"
    grep -q CONSOLE-ONLY "$work/run/console.txt" || fail "console text not on the console port"
    ;;

  unserved)
    qemu_run --no-record "$dos/UNSERVED.EXE"
    [ "$status" = 2 ] || fail "exit status $status, not 2"
    grep -qx 'stop: INT 21h AH=36h is not served' "$work/run/log.txt" || fail "the call is not named"
    holds_exactly "$(stdout_lines)" "unserved: asking for the free space" || fail "the program went on"
    ;;

  *)
    fail "unknown test"
    ;;
esac
echo "PASS: $test on $machine"
