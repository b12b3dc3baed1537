#!/usr/bin/env bash
# Tries a shipped file under a real DOS before it goes to the board: boots
# FreeDOS on QEMU (TCG) with Debian's SeaBIOS from a FAT16 disk C: that holds
# FreeDOS and the file at C:\TOOLS, runs it there with the arguments given,
# and prints the screen, the standard output and the exit code.
#
#   tools/freedos-run.sh UPDATE.EXE [OPTIONS] [--] [ARGS...]
#
#   --machine pc|q35     the machine (pc)
#   --record 'MODEL VERSION DATE MINIMUM'
#                        the firmware record planted before the run (by
#                        default the image's own record, as the board would
#                        hold it after this very update)
#   --no-record          no record: SeaBIOS's ROM area as it is
#   --key TEXT KEY       press KEY (spc, ret, y, ...) when TEXT shows on the
#                        screen; the pause's prompt gets a space unless
#                        another key is given for it
#   --work DIR           keep the disk (c.img) and QEMU's files there
#   --timeout SECONDS    time limit of the run (120)
#   --build DIR          the build folder (build, beside tools/)
#
# FreeDOS comes from ../shared/freedos beside the repository or the folder
# PENNARO_FREEDOS_DIR names: a 1.44 MB FreeDOS boot floppy image
# (freedos-boot-1440k.img) and FreeDOS's FAT16 partition boot sector
# (freedos-fat16-bootsector.bin). SeaBIOS has no firmware record and no
# variable service: ROMPLANT.EXE, a test helper, plants the record first,
# and a run that gets that far ends in "Set Varible Fail !!". Standard
# output goes into C:\STDOUT.TXT and is printed from there. Exit status:
# the program's exit code; 100 when it restarted the machine; 2 when the
# run failed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fd=$here/../tests/freedos

die() {
  echo "freedos-run: $*" >&2
  exit 2
}
usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 2
}
[ $# -ge 1 ] || usage
case $1 in -h | --help) usage ;; esac
file=$1
shift
machine=pc
record=auto
keys=()
work=
timeout=120
build=$here/../build
while [ $# -gt 0 ]; do
  case $1 in
    --machine) machine=${2:?}; shift 2 ;;
    --record) record=${2:?}; shift 2 ;;
    --no-record) record=; shift ;;
    --key) keys+=(--key "${2:?}" "${3:?}"); shift 3 ;;
    --work) work=${2:?}; shift 2 ;;
    --timeout) timeout=${2:?}; shift 2 ;;
    --build) build=${2:?}; shift 2 ;;
    -h | --help) usage ;;
    --) shift; break ;;
    *) break ;;
  esac
done
args=("$@")
[ -f "$file" ] || die "no file $file"
dos=$build/dos
for f in "$dos/RUNEND.EXE" "$dos/ROMPLANT.EXE" "$build/tools/pennaro-pack"; do
  [ -e "$f" ] || die "$f is missing: build first (cmake --build build)"
done
bash "$fd/freedos_dir.sh" > /dev/null || die "no FreeDOS boot floppy and boot sector (see the head of $0)"
name=$(basename -- "$file" | tr '[:lower:]' '[:upper:]')
[[ $name =~ ^[A-Z0-9_~-]{1,8}\.EXE$ ]] || die "$name is not a DOS name (8.3, .EXE)"

tmp=$(mktemp -d)
trap 'rm -rf -- "$tmp"' EXIT
[ -n "$work" ] || work=$tmp/work
mkdir -p -- "$work"
tree=$tmp/tree

if [ "$record" = auto ]; then
  record=$("$build/tools/pennaro-pack" verify "$file" --json 2> /dev/null | python3 -c '
import json, sys
r = json.load(sys.stdin).get("imageRecord") or {}
if r.get("sumValid"):
    print(r["model"], r["version"], r["date"], r["minVersion"])') || true
  [ -n "$record" ] || die "the file's image has no valid record to plant: give --record or --no-record"
fi

mkdir -p "$tree/TOOLS"
cp -- "$file" "$tree/TOOLS/$name"
cp -- "$dos/RUNEND.EXE" "$tree/"
{
  echo '@ECHO OFF'
  if [ -n "$record" ]; then
    cp -- "$dos/ROMPLANT.EXE" "$tree/"
    echo "C:\\ROMPLANT.EXE $record > C:\\PLANT.TXT"
    echo 'IF ERRORLEVEL 1 C:\RUNEND.EXE 99'
  fi
  echo 'CLS'
  echo "C:\\TOOLS\\$name${args[*]:+ ${args[*]}} > C:\\STDOUT.TXT"
  echo 'C:\RUNEND.EXE %ERRORLEVEL%'
} > "$work/autoexec.txt"
size=$((($(stat -c %s "$file") * 2 + 3 * 1048576) / 1048576 + 1))
[ "$size" -ge 16 ] || size=16
bash "$fd/freedos_disk.sh" hd --output "$work/c.img" --size "$size" --system --tree "$tree" \
  --autoexec "$work/autoexec.txt" > /dev/null
has_pause_key=
for ((i = 1; i < ${#keys[@]}; i += 3)); do [[ ${keys[i]} != *"Press any key"* ]] || has_pause_key=1; done
[ -n "$has_pause_key" ] || keys+=(--key 'Press any key' spc)

set +e
bash "$fd/freedos_boot.sh" --work "$work/run" --machine "$machine" --hda "$work/c.img" --smis \
  --timeout "$timeout" "${keys[@]}"
status=$?
set -e
c_file() { MTOOLS_SKIP_CHECK=1 mcopy -n -i "$work/c.img@@32256" "::$1" "$2" 2> /dev/null; }

[ -z "$record" ] || echo "firmware record planted by ROMPLANT.EXE (SeaBIOS has none): $record"
if [ "$status" = 99 ]; then
  echo "--- the screen"
  sed 's/^..|//' "$work/run/screen.txt" | grep -v '^exit code'
  die "ROMPLANT.EXE could not plant the record"
fi
echo "--- the screen"
if [ -s "$work/run/screen.txt" ]; then
  grep -v '^exit code ' "$work/run/screen.txt" | sed 's/^..|//'
else
  cat "$work/run/live-screen.txt" 2> /dev/null || true
fi
echo "--- standard output"
if c_file STDOUT.TXT "$work/stdout.txt"; then tr -d '\r' < "$work/stdout.txt"; fi
echo "---"
grep -v -E '<- (00|B5)h ' "$work/run/smis.txt" 2> /dev/null | sed 's/^/SMI: /' || true
sed 's/^/keys: /' "$work/run/keys.txt" 2> /dev/null || true
case $status in
  100) echo "the program restarted the machine" ;;
  2) echo "the run failed" ;;
  *) echo "exit code $status" ;;
esac
exit "$status"
