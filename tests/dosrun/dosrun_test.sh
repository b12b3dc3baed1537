#!/usr/bin/env bash
# The shipped file under DOSBox on a board that PLANT.EXE made: a firmware
# information record and ACPI tables in the E-segment, no SMI handler (an OUT
# to the SMI port does nothing there, so the set request keeps its function
# code where the status goes and fails). The shipped file runs from
# C:\TOOLS with its standard output redirected into C:\.
#   dosrun_test.sh CASE DOS_DIR PENNARO_PACK WORK_DIR
# CASE: model_check (no option); option_x (/X, over a stale longer copy);
# image_name_nul, image_name_con (a DOS device as the image name: refused,
# no file made, nothing on the screen but the program's own lines);
# other_drive (started as C:\TOOLS\UPDATE.EXE while D: is current and holds
# another shipped file at D:\TOOLS\UPDATE.EXE: refused, nothing written);
# not_boot_drive (started as D:\TOOLS\UPDATE.EXE with D: current: DOSBox
# names C: as the boot drive, so the run is refused, nothing written).
set -euo pipefail
test=$1
dos=$2
pack=$3
work=$4/$test
rm -rf -- "$work"
mkdir -p -- "$work/c/TOOLS"
c=$work/c
drive=$c
source "$(dirname "$0")/../dos/batch_lib.sh"

# The board, and the image: the same model, the image's version equal to
# the board's minimum (the lowest that passes).
model=KOV-H110M
board=(P2.03 2015/11/20 2.05)  # version, date, minimum
image_major=2
image_minor=05
name=ABCDEFGHI                  # the copy takes its first 8 characters
copy=ABCDEFGH.EXE

# The file as DOS lines: each argument a line ending in CR LF.
dos_lines() { printf '%s\r\n' "$@"; }
# FILE must hold exactly the lines that follow.
holds_exactly() {
  local file=$1
  shift
  dos_lines "$@" | cmp -s - "$c/$file" && return 0
  echo "--- $file holds:"
  cat -A "$c/$file" 2>/dev/null || echo "(nothing)"
  echo "--- expected:"
  dos_lines "$@" | cat -A
  return 1
}

# The shipped file. pennaro-pack writes image names of at most 8 characters;
# the record's 11-byte field holds more and the program uses the first 8,
# so the ninth is set here, at offset 12 of the Place_Offset record, which
# lies directly behind the load image that the MZ header declares.
# An image of 100000 bytes: the shipped file is over 64 KB and its copy takes
# several 32 KB chunks.
"$pack" make-image --output "$work/IMAGE.BIN" --size 100000 --model "$model" \
  --version "P$image_major.$image_minor" --date 2016/03/09 --min-version 2.00 > /dev/null
# The record's offset is the tool's reading of the MZ header.
record_at=$("$pack" --exe "$dos/PENNARO.EXE" --image "$work/IMAGE.BIN" --name "${name:0:8}" \
  --output "$work/UPDATE.EXE" | sed -n 's/^Place_Offset  at offset \([0-9]*\),.*/\1/p')
[ -n "$record_at" ] || fail "pennaro-pack did not say where the Place_Offset record lies"
# Place_Offset.ImageName: the name, then NUL bytes up to its 11 bytes.
set_image_name() {
  head -c 11 < <(printf '%s' "$2"; head -c 11 /dev/zero) |
    dd of="$1" bs=1 seek=$((record_at + 12)) conv=notrunc status=none
}
set_image_name "$work/UPDATE.EXE" "$name"

cp "$work/UPDATE.EXE" "$c/TOOLS/"
# Drive D: with another shipped file at D:\TOOLS\UPDATE.EXE (image OTHERFW).
make_drive_d() {
  drive_d=$work/d
  mkdir -p "$drive_d/TOOLS"
  cp "$c/TOOLS/UPDATE.EXE" "$drive_d/TOOLS/UPDATE.EXE"
  set_image_name "$drive_d/TOOLS/UPDATE.EXE" OTHERFW
}
cp "$dos/PLANT.EXE" "$dos/SCRDUMP.EXE" "$c/"
run=UPDATE.EXE
refusal=()  # the standard output of a run that is refused
case $test in
  model_check)
    option=
    ;;
  option_x)
    option=/X
    # A stale file of the copy's name, longer than the copy: it is replaced.
    head -c $(( $(stat -c %s "$work/UPDATE.EXE") + 1000 )) /dev/urandom > "$c/$copy"
    ;;
  image_name_nul|image_name_con)
    option=/X
    device=${test#image_name_}
    set_image_name "$c/TOOLS/UPDATE.EXE" "${device^^}"
    refusal=("Program is finding Offset..." "The image name in the Place_Offset struct is not a valid file name!!")
    ;;
  other_drive)
    option=/X
    # Drive D: holds another shipped file at the same path, and is current.
    make_drive_d
    run="D:
C:\\TOOLS\\UPDATE.EXE"
    # Refused before the program's file is opened.
    refusal=("The program lies on drive C: but the current drive is D:. Change to drive C: and start the program again!!")
    ;;
  not_boot_drive)
    option=/X
    # The program lies on D: and D: is current, but DOS says the machine
    # started from C:, where the firmware would read C:\TOOLS\UPDATE.EXE.
    make_drive_d
    run="D:
D:\\TOOLS\\UPDATE.EXE"
    # Refused before any file is read or written.
    refusal=("The current drive is D: but the computer started from drive C:, where the firmware looks for the update file. Copy the program to drive C: and start it there!!")
    ;;
  *)
    fail "unknown test"
    ;;
esac
# The files of a drive folder, without what DOSBox and the batch itself write.
files_of() {
  (cd "$1" && find . -type f ! -path './.home/*' | sort) |
    grep -vxE '\./(RUN\.BAT|dosbox\.(conf|log)|(PLANT|OUT|SCREEN|DONE|PL1|PL2|EL1|EL2)\.TXT)' || true
}
before_c=$(files_of "$c")
cp "$c/TOOLS/UPDATE.EXE" "$work/PROGRAM.BEFORE"
[ -z "${drive_d:-}" ] || cp -r "$drive_d" "$work/d.before"

run_batch <<BAT
CLS
PLANT.EXE $model ${board[*]} > \\PLANT.TXT
$(errorlevel PL)
CLS
CD \\TOOLS
$run $option > C:\\OUT.TXT
C:
$(errorlevel EL)
\\SCRDUMP.EXE > \\SCREEN.TXT
CD \\
BAT

tr -d '\r' < "$c/PLANT.TXT"
[ "$(exit_code PL)" = 0 ] || fail "PLANT.EXE ended with exit code $(exit_code PL)"

if [ ${#refusal[@]} -gt 0 ]; then
  # Refused before anything is written: the program's own lines only, no
  # new file on either drive, the program's file unchanged.
  holds_exactly OUT.TXT "${refusal[@]}" || fail "unexpected standard output"
  holds_exactly SCREEN.TXT "0E|Pennaro v1.0.17" || fail "unexpected screen"
  code=$(exit_code EL)
  [ "$code" = 1 ] || fail "UPDATE.EXE ended with exit code $code"
  after_c=$(files_of "$c")
  [ "$after_c" = "$before_c" ] || fail "C: holds other files: $(diff <(echo "$before_c") <(echo "$after_c") | grep '^[<>]')"
  cmp "$work/PROGRAM.BEFORE" "$c/TOOLS/UPDATE.EXE" || fail "the program's file changed"
  if [ -n "${drive_d:-}" ]; then
    diff -r "$work/d.before" "$drive_d" > /dev/null || fail "drive D: changed: $(diff -rq "$work/d.before" "$drive_d")"
  fi
  echo "PASS: $test"
  exit 0
fi

# Standard output: the model check's lines unless /X, then the Place_Offset
# search and the copy, nothing else (the console's lines are not there).
checked=()
if [ -z "$option" ]; then
  checked=("Program is finding ModelName..."
    "ROMModelName = $model" "CurrentModelName = $model" "ROMModelName = $model"
    "ProjectMajorVersion = $image_major, ProjectMinorVersion = $((10#$image_minor))"
    "CurBIOSMinMajor = ${board[2]%.*}, CurBIOSMinMinor = $((10#${board[2]#*.}))")
fi
holds_exactly OUT.TXT "${checked[@]}" "Program is finding Offset..." \
  "Program is copying file, please wait..." || fail "unexpected standard output"

# The console: the banner and the failed variable write, nothing else.
holds_exactly SCREEN.TXT "0E|Pennaro v1.0.17" "07|Set Varible Fail !!" ||
  fail "unexpected screen"
code=$(exit_code EL)
[ "$code" = 1 ] || fail "UPDATE.EXE ended with exit code $code"

# The copy in the root, byte for byte the program's file, which is unchanged.
copies=$(find "$c" -maxdepth 1 -iname "$copy")
[ "$(echo "$copies" | wc -w)" = 1 ] || fail "no single $copy in the root: $copies"
cmp "$c/TOOLS/UPDATE.EXE" "$copies" || fail "the copy differs from the program's file"
cmp "$work/UPDATE.EXE" "$c/TOOLS/UPDATE.EXE" || fail "the program's file changed"
echo "copy: \\$copy, $(stat -c %s "$copies") bytes, identical to C:\\TOOLS\\UPDATE.EXE"
echo "PASS: $test"
