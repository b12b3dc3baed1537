#!/usr/bin/env bash
# The project's programs under FreeDOS on QEMU with SeaBIOS, booted from the
# disk that holds them, as a technician runs them. ROMPLANT.EXE gives the
# machine a firmware record first (but for no_record); RUNEND.EXE ends each
# boot with the screen and the exit code of the last command.
#   freedos_test.sh CASE MACHINE BUILD_DIR WORK_DIR        MACHINE: pc | q35
# CASE:
#   update         C:\TOOLS\UPDATE.EXE /C from C:: the model check, the copy
#                  in the root (read back with mtools, the same bytes), one
#                  SMI with the set request, "Set Varible Fail !!", exit 1
#   root           C:\UPDATE.EXE /C from C:\: no copy, one SMI, exit 1
#   cd_tools       CD \TOOLS, then UPDATE: the copy in the root
#   help           UPDATE /?: the usage text, exit 1
#   another_model  an image for another model: refused, nothing written
#   no_record      SeaBIOS's ROM area as it is: "This utility is not for
#                  this platform!", nothing written
#   redirect       UPDATE /C > C:\OUT.TXT: the program's lines in the file,
#                  the banner and the result on the screen
#   device_names   NUL and CON as the copy's name: refused, no file made
#   other_drive    two disks, D: current: the program on C: refused for the
#                  drive, another on D: because D: is not the boot drive;
#                  neither disk written
#   floppy_boot    FreeDOS booted from the floppy (A:), the program on C::
#                  refused, C: is not the boot drive
#   full_disk      C: too full for the copy, an older file of the copy's name
#                  in the root: the copy fails, that file stays as it was
#   dostest        DOSTEST.EXE /K: its pause waits for a key, typed through QMP
#   hwcheck        HWCHECK.EXE: what QEMU's machines hold of its checks
#   boardcap       BOARDCAP.EXE's capture written to C:, read back and
#                  replayed in pcsim with the handler that ignores requests:
#                  the lines and exit code FreeDOS showed
#   repeat         the same disk booted twice: the disk, the screen and the
#                  program's SMI the same to the byte
#   hw             under MOVEREAD.EXE (DOS reads through the BIOS block
#                  move): ROMPLANT.EXE's lines, the record in the F-segment
#                  room SeaBIOS left free, and every QEMUHW.EXE check
#   moved_reads    the update from C:\TOOLS with /C under MOVEREAD.EXE: the
#                  same lines, copy and SMI as without it, the file's bytes
#                  delivered by the block move
set -euo pipefail
test=$1
machine=$2
build=$3
work=$4/$test-$machine
here=$(cd "$(dirname "$0")" && pwd)
rm -rf -- "$work"
mkdir -p -- "$work/tree/TOOLS"
dos=$build/dos
pack=$build/tools/pennaro-pack
export SOURCE_DATE_EPOCH=1577836800 MTOOLS_SKIP_CHECK=1

fail() {
  echo "FAIL: $test on $machine: $*"
  exit 1
}
# The file must hold exactly the given lines.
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

# The board's record as ROMPLANT.EXE plants it, and the shipped file: the
# image's version at the board's minimum; another model for another_model.
model=KOV-H110M
record="$model P2.03 2015/11/20 2.05"
shipped() {
  "$pack" make-image --output "$work/IMAGE.BIN" --size 1048576 --model "$1" --version P2.05 \
    --date 2016/03/09 --min-version 2.00 > /dev/null
  "$pack" --exe "$dos/PENNARO.EXE" --image "$work/IMAGE.BIN" --name ABCDEFGH \
    --output "$work/UPDATE.EXE" > /dev/null
  rm -f -- "$work/IMAGE.BIN"
}
# The shipped file at C:\TOOLS\UPDATE.EXE, its image for the given model.
in_tools() {
  shipped "$1"
  cp -- "$work/UPDATE.EXE" "$work/tree/TOOLS/UPDATE.EXE"
}
banner="0E|Pennaro v$("$pack" --version | sed 's/.* //')"
update_lines=("Program is finding ModelName..." "ROMModelName = $model" "CurrentModelName = $model"
  "ROMModelName = $model" "ProjectMajorVersion = 2, ProjectMinorVersion = 5"
  "CurBIOSMinMajor = 2, CurBIOSMinMinor = 5" "Program is finding Offset...")

# AUTOEXEC.BAT: ROMPLANT.EXE first unless there is no record (a failure
# ends the boot with exit code 99 and its lines on the screen), a clean
# screen, the given commands, then RUNEND.EXE with the last exit code.
plant=1
autoexec() {
  {
    echo '@ECHO OFF'
    if [ -n "$plant" ]; then
      echo "C:\\ROMPLANT.EXE $record"
      echo 'IF ERRORLEVEL 1 C:\RUNEND.EXE 99'
    fi
    echo 'CLS'
    printf '%s\n' "$@"
    echo 'C:\RUNEND.EXE %ERRORLEVEL%'
  } > "$work/autoexec.txt"
}
# Drive C: the tree, the helpers, FreeDOS and AUTOEXEC.BAT; bootable. A
# copy of it as it was before the boot in c-before.img.
make_c() {
  cp -- "$dos/RUNEND.EXE" "$work/tree/"
  [ -z "$plant" ] || cp -- "$dos/ROMPLANT.EXE" "$work/tree/"
  bash "$here/freedos_disk.sh" hd --output "$work/c.img" --size 16 --system --tree "$work/tree" \
    --autoexec "$work/autoexec.txt" > /dev/null
  cp -- "$work/c.img" "$work/c-before.img"
}
# One boot; its exit status in $status, the screen's rows in screen.lines.
boot() {
  set +e
  bash "$here/freedos_boot.sh" --work "$work/run" --machine "$machine" --timeout 120 "$@"
  status=$?
  set -e
  grep -v '^exit code ' "$work/run/screen.txt" > "$work/screen.lines" 2> /dev/null || true
  echo "--- the screen (exit status $status)"
  cat "$work/screen.lines"
  [ "$status" != 99 ] || fail "ROMPLANT.EXE did not plant the record"
}
# Drive C: made, then booted from it with the given options.
boot_c() {
  make_c
  boot --hda "$work/c.img" "$@"
}
# A file of C: read back with mtools (the partition starts at 32256).
c_file() { mcopy -n -i "$work/c.img@@32256" "::$1" "$2" 2> /dev/null; }
c_has() { mdir -b -i "$work/c.img@@32256" "::$1" > /dev/null 2>&1; }
# The screen rows of lines given as "AA|text", a text longer than the
# screen's 80 columns on as many rows as it takes, each with its attribute.
rows_of() {
  local line
  for line in "$@"; do
    printf '%s\n' "${line:3}" | fold -w 80 | sed "s/^/${line:0:3}/"
  done
}
# The screen holds exactly these rows.
screen_holds() {
  rows_of "$@" | cmp -s - "$work/screen.lines" && return 0
  echo "--- expected on the screen:"
  rows_of "$@" | cat -A
  fail "unexpected screen"
}
# The screen: the banner, then exactly the given lines (attribute 07).
screen_is() { screen_holds "$banner" "${@/#/07|}"; }
# Nothing written on the disk.
unchanged() { cmp -s "$work/$1-before.img" "$work/$1.img" || fail "drive ${1^^}: was written"; }
# The same files on C: as before the boot, each with its bytes: a run that
# wrote its copy under a temporary name while it checked, and removed it.
same_files() {
  mdir -/ -b -i "$work/c-before.img@@32256" :: > "$work/files-before"
  mdir -/ -b -i "$work/c.img@@32256" :: > "$work/files-after"
  diff "$work/files-before" "$work/files-after" || fail "the files on C: changed"
  mkdir -p "$work/before" "$work/after"
  mcopy -s -n -i "$work/c-before.img@@32256" '::*' "$work/before/"
  mcopy -s -n -i "$work/c.img@@32256" '::*' "$work/after/"
  diff -r "$work/before" "$work/after" > /dev/null || fail "a file on C: changed"
}
# The program's SMIs: through B2h with the set-variable code EFh.
program_smis() { grep -c '<- EFh' "$work/run/smis.txt" || true; }
# Exactly one, with the set request: AX 03EFh, DX the FADT's port, EBX the
# request block in conventional memory and ESI its CommandStatus (+20h).
one_set_request() {
  [ "$(program_smis)" = 1 ] || fail "$(program_smis) SMIs with the set request, not 1"
  local smi ebx esi
  smi=$(grep '<- EFh' "$work/run/smis.txt")
  ebx=$(sed 's/.*EBX=\([0-9a-f]*\).*/\1/' <<< "$smi")
  esi=$(sed 's/.*ESI=\([0-9a-f]*\).*/\1/' <<< "$smi")
  [[ $smi == *"EAX=000003ef"* && $smi == *"EDX=000000b2"* ]] || fail "SMI registers: $smi"
  (( 16#$ebx > 16#500 && 16#$ebx < 16#A0000 && 16#$esi == 16#$ebx + 32 )) || fail "SMI block: $smi"
  echo "$smi"
}
# The copy in the root, read back: the shipped file's bytes.
copy_is_identical() {
  c_file ABCDEFGH.EXE "$work/copy.exe" || fail "no copy C:\\ABCDEFGH.EXE"
  cmp "$work/copy.exe" "$work/UPDATE.EXE" || fail "the copy differs from the shipped file"
  echo "copy: C:\\ABCDEFGH.EXE, $(stat -c %s "$work/copy.exe") bytes, identical to the shipped file"
}
# MOVEREAD.EXE /S's report (a file) names at least the given bytes moved
# out and back, and no move failed.
moved_bytes() {
  local bytes failed
  read -r bytes failed < <(sed -n \
    's/^moveread: [0-9]* reads, \([0-9]*\) bytes moved out and back, \([0-9]*\) failed$/\1 \2/p' "$1")
  [ -n "$bytes" ] || fail "no report from MOVEREAD.EXE /S"
  (( bytes >= $2 )) || fail "only $bytes bytes went through the block move, not $2"
  [ "$failed" = 0 ] || fail "$failed block moves failed"
}
# The shipped file with another name for the copy (up to 8 characters, NUL
# padded), written into its Place_Offset record as a careless packer would.
rename_image() {
  local at
  at=$(($(stat -c %s "$dos/PENNARO.EXE") + 12))
  [ "$(dd if="$2" bs=1 skip=$((at - 12)) count=8 status=none)" = '$OFFSET$' ] || fail "no Place_Offset at $((at - 12))"
  { printf '%s' "$1"; head -c $((11 - ${#1})) /dev/zero; } | dd of="$2" bs=1 seek="$at" conv=notrunc status=none
}

case $test in
  update)
    in_tools "$model"
    autoexec 'C:\TOOLS\UPDATE.EXE /C'
    boot_c --smis
    [ "$status" = 1 ] || fail "exit status $status, not 1"
    screen_is "${update_lines[@]}" "Program is copying file, please wait..." "Set Varible Fail !!"
    copy_is_identical
    c_file 'TOOLS/UPDATE.EXE' "$work/after.exe" && cmp "$work/after.exe" "$work/UPDATE.EXE" ||
      fail "the shipped file changed"
    one_set_request
    ;;

  root)
    shipped "$model"
    cp -- "$work/UPDATE.EXE" "$work/tree/UPDATE.EXE"
    autoexec 'C:\UPDATE.EXE /C'
    boot_c --smis
    [ "$status" = 1 ] || fail "exit status $status, not 1"
    screen_is "${update_lines[@]}" "Program is copying file, please wait..." "Set Varible Fail !!"
    c_has ABCDEFGH.EXE && fail "a copy was made"
    unchanged c
    one_set_request
    ;;

  cd_tools)
    in_tools "$model"
    autoexec 'CD \TOOLS' 'UPDATE'
    boot_c --smis
    [ "$status" = 1 ] || fail "exit status $status, not 1"
    screen_is "${update_lines[@]}" "Program is copying file, please wait..." "Set Varible Fail !!"
    copy_is_identical
    one_set_request
    ;;

  help)
    in_tools "$model"
    autoexec 'C:\TOOLS\UPDATE.EXE /?'
    boot_c
    [ "$status" = 1 ] || fail "exit status $status, not 1"
    # The usage text's first line is empty: the screen shows no row for it.
    screen_is "Usage: <Application Name>" "Usage: <Application Name> </C>" "Option :  /C    - For BIOS QT Aging"
    unchanged c
    ;;

  another_model)
    in_tools OTHER-BOARD
    autoexec 'C:\TOOLS\UPDATE.EXE /C'
    boot_c --smis
    [ "$status" = 1 ] || fail "exit status $status, not 1"
    screen_is "Program is finding ModelName..." "ROMModelName = OTHER-BOARD" "CurrentModelName = $model" \
      "ROMModelName = OTHER-BOARD" "The BIOS file does not support this model!!"
    same_files
    [ "$(program_smis)" = 0 ] || fail "an SMI was raised"
    ;;

  no_record)
    plant=
    in_tools "$model"
    autoexec 'C:\TOOLS\UPDATE.EXE /C'
    boot_c --smis
    [ "$status" = 1 ] || fail "exit status $status, not 1"
    screen_is "This utility is not for this platform!"
    unchanged c
    [ "$(program_smis)" = 0 ] || fail "an SMI was raised"
    ;;

  redirect)
    in_tools "$model"
    autoexec 'C:\TOOLS\UPDATE.EXE /C > C:\OUT.TXT'
    boot_c --smis
    [ "$status" = 1 ] || fail "exit status $status, not 1"
    screen_is "Set Varible Fail !!"
    c_file OUT.TXT "$work/out.txt" || fail "no C:\\OUT.TXT"
    printf '%s\r\n' "${update_lines[@]}" "Program is copying file, please wait..." | cmp - "$work/out.txt" ||
      { cat -A "$work/out.txt"; fail "C:\\OUT.TXT does not hold the program's lines"; }
    copy_is_identical
    one_set_request
    ;;

  device_names)
    # Each name in a shipped file of its own; the first run's exit code
    # echoed on the screen, the second's given to RUNEND.
    for name in NUL CON; do
      shipped "$model"
      rename_image "$name" "$work/UPDATE.EXE"
      cp -- "$work/UPDATE.EXE" "$work/tree/TOOLS/UP$name.EXE"
    done
    autoexec 'C:\TOOLS\UPNUL.EXE /C' 'ECHO exit code %ERRORLEVEL%' 'C:\TOOLS\UPCON.EXE /C'
    boot_c --smis
    [ "$status" = 1 ] || fail "the run with CON: exit status $status, not 1"
    refused=("${update_lines[@]/#/07|}" "07|The image name in the Place_Offset struct is not a valid file name!!")
    screen_holds "$banner" "${refused[@]}" "07|exit code 1" "$banner" "${refused[@]}"
    unchanged c
    [ "$(program_smis)" = 0 ] || fail "an SMI was raised"
    ;;

  other_drive)
    # D: current: the program on C: is refused for the drive, the one on D:
    # (another shipped file) because D: is not where the machine started.
    in_tools "$model"
    mkdir -p "$work/d/TOOLS"
    shipped OTHER-BOARD
    cp -- "$work/UPDATE.EXE" "$work/d/TOOLS/UPDATE.EXE"
    bash "$here/freedos_disk.sh" hd --output "$work/d.img" --size 8 --tree "$work/d" > /dev/null
    cp -- "$work/d.img" "$work/d-before.img"
    autoexec 'D:' 'C:\TOOLS\UPDATE.EXE /C' 'ECHO exit code %ERRORLEVEL%' 'D:\TOOLS\UPDATE.EXE /C'
    boot_c --hdb "$work/d.img" --smis
    [ "$status" = 1 ] || fail "exit status $status, not 1"
    screen_holds "$banner" \
      "07|The program lies on drive C: but the current drive is D:. Change to drive C: and start the program again!!" \
      "07|exit code 1" "$banner" \
      "07|The current drive is D: but the computer started from drive C:, where the firmware looks for the update file. Copy the program to drive C: and start it there!!"
    unchanged c
    unchanged d
    [ "$(program_smis)" = 0 ] || fail "an SMI was raised"
    ;;

  floppy_boot)
    # FreeDOS from the floppy, as it comes; the shipped file on C:.
    in_tools "$model"
    bash "$here/freedos_disk.sh" hd --output "$work/c.img" --size 16 --tree "$work/tree" > /dev/null
    cp -- "$work/c.img" "$work/c-before.img"
    mkdir -p "$work/a"
    cp -- "$dos/RUNEND.EXE" "$dos/ROMPLANT.EXE" "$work/a/"
    printf '%s\n' '@ECHO OFF' "A:\ROMPLANT.EXE $record" 'IF ERRORLEVEL 1 A:\RUNEND.EXE 99' 'C:' 'CLS' \
      'C:\TOOLS\UPDATE.EXE /C' 'A:\RUNEND.EXE %ERRORLEVEL%' > "$work/autoexec.txt"
    bash "$here/freedos_disk.sh" floppy --output "$work/a.img" --tree "$work/a" --autoexec "$work/autoexec.txt" \
      > /dev/null
    boot --floppy "$work/a.img" --hda "$work/c.img" --boot a --smis
    [ "$status" = 1 ] || fail "exit status $status, not 1"
    screen_is "The current drive is C: but the computer started from drive A:, where the firmware looks for the update file. Copy the program to drive A: and start it there!!"
    unchanged c
    [ "$(program_smis)" = 0 ] || fail "an SMI was raised"
    ;;

  full_disk)
    # An older file of the copy's name in the root, and C: too full for the
    # copy: the copy fails and that file stays as it was, with no other file
    # left behind.
    in_tools "$model"
    head -c 30000 "$work/UPDATE.EXE" > "$work/tree/ABCDEFGH.EXE"
    autoexec 'C:\TOOLS\UPDATE.EXE /C'
    make_c
    free=$(mdir -i "$work/c.img@@32256" :: | sed -n 's/^ *\([0-9 ]*\) bytes free$/\1/p' | tr -d ' ')
    [ -n "$free" ] || fail "no free space reported by mdir"
    # Room for half the copy.
    head -c $((free - $(stat -c %s "$work/UPDATE.EXE") / 2)) /dev/zero > "$work/FILLER.BIN"
    mcopy -i "$work/c.img@@32256" "$work/FILLER.BIN" ::FILLER.BIN
    rm -f -- "$work/FILLER.BIN"
    cp -- "$work/c.img" "$work/c-before.img"
    boot --hda "$work/c.img" --smis
    [ "$status" = 1 ] || fail "exit status $status, not 1"
    screen_is "${update_lines[@]}" "Program is copying file, please wait..." \
      "Could not write the copy of the program file (disk full?)!!"
    c_file ABCDEFGH.EXE "$work/older.exe" || fail "the older C:\ABCDEFGH.EXE is gone"
    head -c 30000 "$work/UPDATE.EXE" | cmp - "$work/older.exe" || fail "the older C:\ABCDEFGH.EXE changed"
    mdir -/ -b -i "$work/c-before.img@@32256" :: > "$work/files-before"
    mdir -/ -b -i "$work/c.img@@32256" :: > "$work/files-after"
    diff "$work/files-before" "$work/files-after" || fail "the files on C: changed"
    [ "$(program_smis)" = 0 ] || fail "an SMI was raised"
    ;;

  dostest)
    plant=
    cp -- "$dos/DOSTEST.EXE" "$work/tree/"
    autoexec 'C:\DOSTEST.EXE alpha /B /K > C:\OUT.TXT'
    boot_c --key 'Press any key' spc
    cat "$work/run/keys.txt"
    [ "$status" = 0 ] || fail "exit status $status"
    grep -q 'sending spc' "$work/run/keys.txt" || fail "no key was sent"
    c_file OUT.TXT "$work/out.txt" || fail "no C:\\OUT.TXT"
    tr -d '\r' < "$work/out.txt"
    grep -qx $'selftest: all groups passed\r' "$work/out.txt" || fail "no closing line"
    grep -q 'Press any key' "$work/out.txt" && fail "the pause's prompt in the redirected output"
    grep -q 'Press any key' "$work/screen.lines" || fail "the pause's prompt is not on the screen"
    grep -q CONSOLE-ONLY "$work/out.txt" && fail "console text in the redirected output"
    # The screen group's last picture: its console writes reached the screen.
    grep -qx '0E|BOTTOM' "$work/screen.lines" || fail "the console text is not on the screen"
    ;;

  hwcheck)
    # HWCHECK.EXE's memory and device checks describe the pcsim board it
    # was written for; on QEMU the ones that hold anywhere must hold: big
    # real mode, the record search (after ROMPLANT.EXE), the refresh wait,
    # the dword at FFFFFFF0h (the last bytes of SeaBIOS's image), on q35
    # the LPC bridge's header type at 0:1F.0.
    cp -- "$dos/HWCHECK.EXE" "$work/tree/"
    autoexec 'C:\HWCHECK.EXE > C:\OUT.TXT'
    boot_c
    c_file OUT.TXT "$work/out.txt" || fail "no C:\\OUT.TXT"
    tr -d '\r' < "$work/out.txt" | tee "$work/out.lines"
    top=$(tail -c 16 /usr/share/seabios/bios-256k.bin | od -A n -t x4 -N 4 | tr -d ' ' | tr a-f A-F)
    musts=("real mode: big real mode set up: ok" "firmware record found: ok" "refresh wait: ok (00000004)"
      "read at FFFFFFF0h: FAILED ($top)")
    [ "$machine" = pc ] || musts+=("header type byte at CFEh: ok (00000080)")
    for line in "${musts[@]}"; do
      grep -qF -- "$line" "$work/out.lines" || fail "no line \"$line\""
    done
    grep -qx 'hwcheck: FAILED' "$work/out.lines" || fail "no closing line"
    [ "$status" = 1 ] || fail "exit status $status, not 1"
    ;;

  boardcap)
    # The capture first, then the shipped file in the same boot, its
    # standard output into C:\OUT.TXT: what pcsim keeps apart.
    in_tools "$model"
    cp -- "$dos/BOARDCAP.EXE" "$work/tree/"
    mkdir -p "$work/tree/CAP"
    autoexec 'C:\BOARDCAP.EXE C:\CAP > C:\CAPOUT.TXT' 'ECHO %ERRORLEVEL% > C:\CAPEXIT.TXT' \
      'C:\TOOLS\UPDATE.EXE /C > C:\OUT.TXT'
    boot_c --smis
    c_file CAPEXIT.TXT "$work/capexit.txt" || fail "no C:\\CAPEXIT.TXT"
    [ "$(tr -d '\r\n ' < "$work/capexit.txt")" = 0 ] || { c_file CAPOUT.TXT /dev/stdout; fail "BOARDCAP.EXE failed"; }
    [ "$status" = 1 ] || fail "exit status $status, not 1"
    mcopy -n -s -i "$work/c.img@@32256" ::CAP "$work/"
    mv -- "$work/CAP" "$work/cap"
    ls "$work/cap"
    [ -f "$work/cap/BOARD.TOM" ] || fail "no CAP\\BOARD.TOM read back"
    c_file OUT.TXT "$work/out.txt" || fail "no C:\\OUT.TXT"
    mkdir -p "$work/replay/TOOLS"
    cp -- "$work/UPDATE.EXE" "$work/replay/TOOLS/UPDATE.EXE"
    set +e
    "$build/sim/pcsim" --board "$work/cap" --drive "$work/replay" --smi-handler ignore --quiet \
      --report "$work/replay.json" -- 'C:\TOOLS\UPDATE.EXE' /C
    replay_status=$?
    set -e
    [ "$replay_status" = "$status" ] || fail "exit code $replay_status in pcsim, $status under FreeDOS"
    python3 - "$work/replay.json" "$work/out.txt" "$work/screen.lines" "$work/run/smis.txt" <<'PY' ||
import json, re, sys
report = json.load(open(sys.argv[1]))
def lines(text):
    return [l for l in text.replace("\r", "").split("\n") if l]
stdout_fd = lines(open(sys.argv[2], encoding="latin-1").read())
screen_fd = [l[3:] for l in lines(open(sys.argv[3]).read())]
ports_fd = [int(re.search(r"EDX=([0-9a-f]+)", l).group(1), 16) for l in open(sys.argv[4]) if "<- EFh" in l]
ports_sim = [s["port"] for s in report["smis"] if s["ax"] & 0xFF == 0xEF]
screen_sim = [r for r in report["screen"] if r]
ok = True
for what, a, b in (("standard output", lines(report["stdout"]), stdout_fd), ("screen", screen_sim, screen_fd),
                   ("SMI ports", ports_sim, ports_fd)):
    print("%s: %s" % (what, "the same" if a == b else "pcsim %r, FreeDOS %r" % (a, b)))
    ok &= a == b
sys.exit(0 if ok else 1)
PY
      fail "the replay in pcsim differs from the run under FreeDOS"
    ;;

  repeat)
    in_tools "$model"
    autoexec 'C:\TOOLS\UPDATE.EXE /C'
    boot_c --smis
    [ "$status" = 1 ] || fail "exit status $status, not 1"
    mv -- "$work/c.img" "$work/c-first.img"
    mv -- "$work/run" "$work/first"
    cp -- "$work/c-before.img" "$work/c.img"
    boot --hda "$work/c.img" --smis
    [ "$status" = 1 ] || fail "exit status $status, not 1 the second time"
    cmp "$work/c-first.img" "$work/c.img" || fail "the disks differ"
    cmp "$work/first/screen.txt" "$work/run/screen.txt" || fail "the screens differ"
    diff <(grep '<- EFh' "$work/first/smis.txt") <(grep '<- EFh' "$work/run/smis.txt") || fail "the SMIs differ"
    # SeaBIOS's own SMIs: the same number on pc; on q35 the AHCI calls' vary.
    echo "SMIs through B2h: $(wc -l < "$work/first/smis.txt") and $(wc -l < "$work/run/smis.txt")"
    echo "the disk ($(sha256sum < "$work/c.img" | cut -c1-16)...), the screen and the set request repeat to the byte"
    ;;

  hw)
    # MOVEREAD.EXE first, so that every DOS read behind it arrives through
    # the BIOS block move; each program's lines and exit code into a file.
    plant=
    cp -- "$dos/MOVEREAD.EXE" "$dos/ROMPLANT.EXE" "$dos/QEMUHW.EXE" "$work/tree/"
    autoexec 'C:\MOVEREAD.EXE > C:\MOVE.TXT' "C:\ROMPLANT.EXE $record > C:\PLANT.TXT" \
      'ECHO %ERRORLEVEL% > C:\PLANTEX.TXT' "C:\QEMUHW.EXE $machine > C:\HW.TXT" 'ECHO %ERRORLEVEL% > C:\HWEX.TXT' \
      'C:\MOVEREAD.EXE /S > C:\MOVES.TXT'
    boot_c
    [ "$status" = 0 ] || fail "MOVEREAD.EXE /S: exit status $status"
    for f in MOVE PLANT PLANTEX HW HWEX MOVES; do
      c_file "$f.TXT" "$work/$f.crlf" || fail "no C:\\$f.TXT"
      tr -d '\r' < "$work/$f.crlf" > "$work/$f.txt"
      echo "--- $f.TXT"
      cat "$work/$f.txt"
    done
    holds_exactly "$work/MOVE.txt" "moveread: DOS reads go through INT 15h AH=87h, by 00800000h" ||
      fail "MOVEREAD.EXE did not stay resident"
    # ROMPLANT.EXE: the host bridge and its PAM0, the room, the writes
    # dropped while the segment is read-only, the record found.
    bridge="8086:29C0 (Q35 MCH), PAM0 at 90h"
    [ "$machine" = q35 ] || bridge="8086:1237 (i440FX), PAM0 at 59h"
    room=$(sed -n 2p "$work/PLANT.txt")
    at=$(sed -n 's/^room in the F-segment: [0-9]* zero bytes at [0-9A-F]*h; the record goes to \([0-9A-F]*\)h$/\1/p' \
      <<< "$room")
    [ -n "$at" ] || fail "no room line: $room"
    holds_exactly "$work/PLANT.txt" "host bridge $bridge = 10h" "$room" "a write before opening is dropped: ok" \
      "PAM0 10h -> 30h -> 10h" "the record written while open: ok" "PAM0 as it was: ok" \
      "a write after closing is dropped: ok" "\$CN1368\$ ${at}h: $model P2.03 2015/11/20, minimum 2.05" \
      "the update program's record search finds it: ok" || fail "unexpected ROMPLANT.EXE lines"
    [ "$(tr -d " " < "$work/PLANTEX.txt")" = 0 ] || fail "ROMPLANT.EXE exit code $(cat "$work/PLANTEX.txt")"
    # SeaBIOS names the F-segment room it left free and cleared.
    read -r from to < <(sed -n 's/^Space available for UMB: .*, \([0-9a-f]*\)-\([0-9a-f]*\)$/\1 \2/p' \
      "$work/run/seabios.txt")
    [ -n "$from" ] || fail "no free F-segment room in SeaBIOS's log"
    (( 16#$at >= 16#$from && 16#$at + 64 <= 16#$to )) ||
      fail "record at ${at}h outside SeaBIOS's free room ${from}h-${to}h"
    # QEMUHW.EXE: every check, in order, held; the values differ by machine.
    checks=("A20 on (port 92h at the start in the value)" "A20 off through port 92h"
      "A20 on again through the keyboard controller" "write and read above 1 MB" "read at FFFFFFF0h: the reset vector"
      "host bridge through CF8h" "ISA bridge found, multi-function (header type at CFEh)")
    if [ "$machine" = pc ]; then
      checks+=("no window discovered")
    else
      checks+=("window at the base the chipset names" "window discovery as the candidates allow")
    fi
    checks+=("refresh wait" "root pointer in the ROM area" "RSDT above 1 MB, read flat"
      "A20 still on after DOS file reads" "FADT SMI_CMD" "firmware record found")
    grep -v '^ACPI as SeaBIOS placed it: ' "$work/HW.txt" | sed 's/: ok ([0-9A-F]\{8\})$//' > "$work/hw.checks"
    holds_exactly "$work/hw.checks" "${checks[@]}" "qemuhw: all checks passed" || fail "not every check held"
    grep -q '^ACPI as SeaBIOS placed it: root pointer revision 0, FADT at ' "$work/HW.txt" || fail "no ACPI line"
    [ "$(tr -d " " < "$work/HWEX.txt")" = 0 ] || fail "QEMUHW.EXE exit code $(cat "$work/HWEX.txt")"
    # QEMUHW's read of its own file went through the moves, none failed.
    moved_bytes "$work/MOVES.txt" "$(stat -c %s "$dos/QEMUHW.EXE")"
    ;;

  moved_reads)
    in_tools "$model"
    cp -- "$dos/MOVEREAD.EXE" "$work/tree/"
    autoexec 'C:\MOVEREAD.EXE > NUL' 'C:\TOOLS\UPDATE.EXE /C' 'ECHO %ERRORLEVEL% > C:\EXIT.TXT' \
      'C:\MOVEREAD.EXE /S > C:\MOVES.TXT'
    boot_c --smis
    [ "$status" = 0 ] || fail "MOVEREAD.EXE /S: exit status $status"
    c_file EXIT.TXT "$work/exit.txt" || fail "no C:\\EXIT.TXT"
    [ "$(tr -d '\r\n ' < "$work/exit.txt")" = 1 ] || fail "exit code $(cat "$work/exit.txt"), not 1"
    screen_is "${update_lines[@]}" "Program is copying file, please wait..." "Set Varible Fail !!"
    copy_is_identical
    one_set_request
    c_file MOVES.TXT "$work/moves.crlf" || fail "no C:\\MOVES.TXT"
    tr -d '\r' < "$work/moves.crlf" | tee "$work/moves.txt"
    # The copy alone reads the whole file.
    moved_bytes "$work/moves.txt" "$(stat -c %s "$work/UPDATE.EXE")"
    ;;

  *)
    fail "unknown test"
    ;;
esac
echo "PASS: $test on $machine"
