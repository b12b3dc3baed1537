#!/usr/bin/env bash
# The whole update on the reference firmware (SeaBIOS with the project's
# variable service and update facility, refbios/), in QEMU's flash, under
# FreeDOS: the shipped file run from C:\TOOLS, the request stored through the
# SMI, DOS's pause answered with a key, the warm restart, the facility's
# line, and the next start running what the flash then holds.
#   seabios_test.sh CASE MACHINE BUILD_DIR WORK_DIR REFBIOS_DIR FREEDOS_DIR
# CASE:
#   loop         the whole loop: P2.03 in flash, an image of P2.10 shipped;
#                the new firmware runs, the flash file is the image, the
#                request is gone
#   loop_c       the same with /C: no pause; and the differential: the same
#                file in pcsim on BOARDCAP's capture of this machine is applied
#                too (bad_sum likewise ends in pcsim with the same refusal)
# Refusals: the program stores the request with a good file and restarts;
# QEMU ends there (the variable stays in flash unit 1), the file the request
# names is changed on the disk, and the machine starts again. Each leaves
# the old firmware running, the flash as it was and the request gone:
#   other_model  the file now carries an image of another model
#   bad_sum      one byte of the image's record changed
#   wrong_size   a 1 MB image of the right model
#   value_moved  a byte inserted in front of the Place_Offset record: the
#                request's Value is no longer the record + 23
#   removed      the file deleted
#   variables    NVTEST.EXE: the variable service's answers (get after set,
#                malformed blocks, a full store); its variable in flash
#                unit 1 after QEMU's end; variables32 the same on a 32-bit
#                processor, whose SMM state save area has the 32-bit layout
# The machine runs BOARDCAP.EXE before the program (C:\CAP1) and at the next
# start (C:\CAP2); their board files name the firmware record each start saw.
set -euo pipefail
test=$1
machine=$2
build=$3
work=$4/$test-$machine
refbios=$5
freedos=$6
here=$(cd "$(dirname "$0")" && pwd)
dos=$build/dos
pack=$build/tools/pennaro-pack
rm -rf -- "$work"
mkdir -p -- "$work"
cd "$work"

fail() {
  echo "FAIL: $test on $machine: $*"
  [ -f run/screens.txt ] && { echo "--- last screen"; tac run/screens.txt | sed -n '1,/^=== screen/p' | tac; }
  [ -f run/seabios.txt ] && { echo "--- firmware's update lines"; grep -a -E '^(update|nvvar)' run/seabios.txt; }
  exit 1
}

# Drive C: a 16 MB disk, one FAT16 partition at sector 63 (16 heads, 63
# sectors a track), as DOS's FDISK and FORMAT leave one, bootable: the MBR
# code of Debian's makebootfat, FreeDOS's FAT16 boot code, its kernel and
# command interpreter (from the boot floppy), as a technician's stick; the
# FreeDOS tier's disk builder makes it.
part=@@32256
make_disk() {
  bash "$here/../freedos/freedos_disk.sh" hd --output C.IMG --size 16 --system --freedos "$freedos" > /dev/null
  mmd -i C.IMG$part ::TOOLS ::CAP1 ::CAP2
  # EXIT.COM: mov al,0; out F4h,al (QEMU's isa-debug-exit); cli; hlt.
  printf '\xb0\x00\xe6\xf4\xfa\xf4\xeb\xfd' > EXIT.COM
  mcopy -i C.IMG$part EXIT.COM ::EXIT.COM
  mcopy -i C.IMG$part "$dos/BOARDCAP.EXE" ::TOOLS/BOARDCAP.EXE
}

# AUTOEXEC.BAT; make_autoexec's runs the program at the first start and only
# the capture at the next ones.
autoexec() {
  printf '%s\r\n' '@ECHO OFF' "$@" > AUTOEXEC.BAT
  mcopy -o -i C.IMG$part AUTOEXEC.BAT ::AUTOEXEC.BAT
}
make_autoexec() {
  autoexec 'IF EXIST C:\CAP1\BOARD.TOM GOTO next' 'C:\TOOLS\BOARDCAP.EXE C:\CAP1' \
    "C:\\TOOLS\\UPDATE.EXE $1" 'C:\EXIT.COM' ':next' 'C:\TOOLS\BOARDCAP.EXE C:\CAP2' 'C:\EXIT.COM'
}

# The shipped file, from an image.
ship() {
  "$pack" --exe "$dos/PENNARO.EXE" --image "$1" --name NEWFW --output UPDATE.EXE > /dev/null
  mcopy -o -i C.IMG$part UPDATE.EXE ::TOOLS/UPDATE.EXE
}

# Flash unit 0 holds the old firmware; unit 1 (the variables) is erased.
make_flash() {
  cp -- "$refbios/REFOLD.BIN" FLASH.BIN
  head -c 4096 /dev/zero | tr '\0' '\377' > VARS.BIN
}

run_qemu() {
  set +e
  python3 "$here/refbios_qemu.py" --machine "$machine" --flash FLASH.BIN --vars VARS.BIN --disk C.IMG --work run --timeout 240 "$@"
  status=$?
  set -e
}

# The firmware record a start's capture saw ("PENNARO-QEMU P2.10").
captured() { mtype -i C.IMG$part "::CAP$1/BOARD.TOM" 2> /dev/null | tr -d "\r" | sed -n 's/^name = "capture of \(.*\)"$/\1/p'; }
request_stored() { LC_ALL=C grep -q -a -P 'K\x00o\x00v\x00L\x00u\x00m\x00U' VARS.BIN; }
screens_hold() { grep -a -q -F -- "$1" run/screens.txt; }
facility_says() { grep -a -x -F -- "$1" run/seabios.txt > /dev/null; }

# The differential: the same shipped file through pcsim, on the capture that
# BOARDCAP.EXE made of this machine at its first start (C:\CAP1), with /C:
# the update ends as it ended on the reference firmware.
same_in_pcsim() {
  local file=$1 expected=$2
  rm -rf pcsim
  mkdir -p pcsim/drive/TOOLS
  mcopy -s -n -i C.IMG$part ::CAP1 pcsim/
  cp -- "$file" pcsim/drive/TOOLS/UPDATE.EXE
  set +e
  "$build/sim/pcsim" --board pcsim/CAP1 --drive pcsim/drive --quiet --report pcsim/report.json \
    -- 'C:\TOOLS\UPDATE.EXE' /C
  set -e
  local outcome
  outcome=$(python3 -c 'import json, sys
u = json.load(open(sys.argv[1]))["update"]
print("no update" if u is None else "applied" if u["applied"] else "refused: " + u["reason"])' pcsim/report.json)
  [ "$outcome" = "$expected" ] || fail "pcsim on this machine's capture: \"$outcome\", the firmware: \"$expected\""
  echo "pcsim on this machine's capture, the same file: $outcome, as the reference firmware"
}

# Every refusal: the line, the old firmware at the next start, the flash
# untouched, the request gone.
refused() {
  facility_says "update refused: $1" && screens_hold "update refused: $1" ||
    fail "no line \"update refused: $1\" on the debug port and the screen"
  [ "$(captured 2)" = "PENNARO-QEMU P2.03" ] || fail "the next start ran \"$(captured 2)\", not the old firmware"
  cmp -s FLASH.BIN "$refbios/REFOLD.BIN" || fail "the flash changed"
  request_stored && fail "the request is still stored"
  echo "refused: $1; the old firmware P2.03 started; the request is gone"
}

make_disk
make_flash
case $test in
  loop | loop_c)
    flag=
    [ "$test" = loop_c ] && flag=/C
    make_autoexec "$flag"
    ship "$refbios/REFNEW.BIN"
    run_qemu
    [ "$status" = 0 ] || fail "the run did not end through the exit port (status $status)"
    screens_hold "Set Varible Successfully !!" || fail "the variable write did not succeed"
    if [ "$test" = loop ]; then
      screens_hold "Press any key to continue" || fail "no pause"
      grep -a -q '^=== pauses answered: 1$' run/screens.txt || fail "the pause was not answered once"
    else
      screens_hold "Press any key to continue" && fail "a pause with /C"
    fi
    flags=0000
    [ "$test" = loop_c ] && flags=0001
    facility_says "update: request \\NEWFW.EXE, Value $(($(stat -c %s "$dos/PENNARO.EXE") + 23)), flags $flags" ||
      fail "the facility did not take the request up as stored"
    facility_says "update applied: firmware P2.03 -> P2.10; restarting" &&
      screens_hold "update applied: firmware P2.03 -> P2.10; restarting" ||
      fail "no line of the applied update on the debug port and the screen"
    screens_hold "Firmware PENNARO-QEMU P2.10, 2017/05/01" || fail "the new firmware did not name itself"
    [ "$(grep -a -c '^Attempting a hard reboot' run/seabios.txt)" = 2 ] && grep -a -q '^=== restarts: 2$' run/screens.txt ||
      fail "not two restarts (the program's and the facility's)"
    [ "$(captured 1)" = "PENNARO-QEMU P2.03" ] || fail "the first start ran \"$(captured 1)\""
    [ "$(captured 2)" = "PENNARO-QEMU P2.10" ] || fail "the next start ran \"$(captured 2)\", not the new firmware"
    cmp FLASH.BIN "$refbios/REFNEW.BIN" || fail "the flash file differs from the image"
    request_stored && fail "the request is still stored"
    echo "P2.03 -> P2.10: flash identical to the image, request cleared"
    [ "$test" = loop_c ] && same_in_pcsim UPDATE.EXE applied
    ;;

  other_model | bad_sum | wrong_size | value_moved | removed)
    # The request stored by the program with a good file; QEMU ends at its
    # restart. Then the file the request names is changed on the disk, and
    # the machine starts again.
    make_autoexec /C
    ship "$refbios/REFNEW.BIN"
    run_qemu --no-reboot
    [ "$status" = 0 ] || fail "the first run did not end at the restart (status $status)"
    screens_hold "Set Varible Successfully !!" || fail "the variable write did not succeed"
    request_stored || fail "no request stored in flash unit 1"
    mv run run1
    value=$(stat -c %s "$dos/PENNARO.EXE")  # the Place_Offset record follows the executable
    case $test in
      other_model)
        python3 "$here/../../refbios/stamp-record.py" "$refbios/REFNEW.BIN" IMAGE.BIN --model OTHER-BOARD \
          --version P2.10 --date 2017/05/01 --min-version 2.00 > /dev/null
        "$pack" --exe "$dos/PENNARO.EXE" --image IMAGE.BIN --name NEWFW --output NEWFW.EXE > /dev/null
        why="image is for model OTHER-BOARD, the board is PENNARO-QEMU"
        ;;
      bad_sum)
        cp UPDATE.EXE NEWFW.EXE
        at=$(grep -a -b -o -F '$CN1368$' NEWFW.EXE | tail -1 | cut -d: -f1)
        printf 'X' | dd of=NEWFW.EXE bs=1 seek=$((at + 50)) conv=notrunc status=none  # its tag
        why="firmware record in the image has a bad check sum"
        ;;
      wrong_size)
        "$pack" make-image --output IMAGE.BIN --size 1M --model PENNARO-QEMU --version P2.10 \
          --date 2017/05/01 --min-version 2.00 > /dev/null
        "$pack" --exe "$dos/PENNARO.EXE" --image IMAGE.BIN --name NEWFW --output NEWFW.EXE > /dev/null
        why="image of 1048576 bytes, the firmware flash holds 262144"
        ;;
      value_moved)
        # One byte more in front of the record: the request's Value no
        # longer points 23 bytes behind it.
        { head -c "$value" UPDATE.EXE; printf '\0'; tail -c +$((value + 1)) UPDATE.EXE; } > NEWFW.EXE
        why="no Place_Offset record at Value - 23 (Value $((value + 23)))"
        ;;
      removed)
        why="file \\NEWFW.EXE not found"
        ;;
    esac
    mdel -i C.IMG$part ::NEWFW.EXE
    [ "$test" = removed ] || mcopy -i C.IMG$part NEWFW.EXE ::NEWFW.EXE
    run_qemu
    [ "$status" = 0 ] || fail "the second run did not end through the exit port (status $status)"
    refused "$why"
    # A file the program itself takes ends the same way in pcsim.
    [ "$test" = bad_sum ] && same_in_pcsim NEWFW.EXE "refused: $why"
    ;;

  variables | variables32)
    mcopy -i C.IMG$part "$dos/NVTEST.EXE" ::TOOLS/NVTEST.EXE
    autoexec 'C:\TOOLS\NVTEST.EXE > C:\NVTEST.TXT' 'C:\EXIT.COM'
    cpu=qemu64
    [ "$test" = variables32 ] && cpu=qemu32
    run_qemu --cpu $cpu
    [ "$status" = 0 ] || fail "the run did not end through the exit port (status $status)"
    mtype -i C.IMG$part ::NVTEST.TXT | tr -d '\r' > nvtest.txt
    cat nvtest.txt
    [ "$(tail -1 nvtest.txt)" = "nvtest: all checks passed" ] || fail "NVTEST.EXE: not every check held"
    # What it left stored is in flash unit 1 after QEMU's end.
    LC_ALL=C grep -q -a -P 'P\x00n\x00r\x00T\x00e\x00s\x00t\x00\x00\x00' VARS.BIN ||
      fail "PnrTest is not in flash unit 1"
    ;;

  *)
    fail "unknown test"
    ;;
esac
echo "PASS: $test on $machine"
