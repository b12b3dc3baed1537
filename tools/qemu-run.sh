#!/usr/bin/env bash
# Runs a DOS program of the project on QEMU (TCG) with Debian's SeaBIOS, on
# the pc (i440FX) or q35 machine, from a boot disk that the build's loader
# and a drive C: make up. Prints the console (what the program put on the
# screen through the video BIOS), the standard output and the exit code.
#
#   tools/qemu-run.sh [OPTIONS] PROGRAM [ARGS...]
#
# PROGRAM is a host file, copied into the root of drive C:, or a DOS path on
# the drive given with --drive ('C:\TOOLS\UPDATE.EXE').
#   --machine pc|q35     the machine (pc)
#   --drive DIR          a host folder as drive C:; files the run creates or
#                        writes come back into it (a fresh folder otherwise)
#   --record 'MODEL VERSION DATE MINIMUM'
#                        the firmware record ROMPLANT.EXE writes into the
#                        ROM area before the program runs
#                        (default 'DEMO-BOARD P2.05 2016/03/09 2.00', as boards/demo.toml)
#   --no-record          no record: SeaBIOS's ROM area as it is
#   --keys TEXT          keys typed before the start, as pcsim's --keys
#   --timeout SECONDS    time limit of the run (120)
#   --work DIR           keep QEMU's files there: stdout.txt, console.txt,
#                        log.txt (the loader's), seabios.txt, qemu.log, disk.img
#   --build DIR          the build folder (build, beside tools/)
# Exit status, as pcsim's: the program's exit code; 100 when it restarted
# the machine; 2 when the run failed (the loader stopped it, the time limit,
# QEMU itself). Every software SMI raised through the APM control port (B2h)
# since the machine started, SeaBIOS's own included, is listed at the end
# with the registers the handler met (smis.txt in the work folder).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
machine=pc
drive=
record='DEMO-BOARD P2.05 2016/03/09 2.00'
keys=
timeout=120
work=
build=$here/../build

usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 2
}
die() {
  echo "qemu-run: $*" >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case $1 in
    --machine) machine=${2:?}; shift 2 ;;
    --drive) drive=${2:?}; shift 2 ;;
    --record) record=${2:?}; shift 2 ;;
    --no-record) record=; shift ;;
    --keys) keys=${2?}; shift 2 ;;
    --timeout) timeout=${2:?}; shift 2 ;;
    --work) work=${2:?}; shift 2 ;;
    --build) build=${2:?}; shift 2 ;;
    -h | --help) usage ;;
    --) shift; break ;;
    -*) die "unknown option $1" ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage
case $machine in pc | q35) ;; *) die "--machine is pc or q35" ;; esac
program=$1
shift
args=("$@")

dos=$build/dos
tool=$build/tests/qemu/qemu-drive
for f in "$dos/QBOOT.BIN" "$tool" ${record:+"$dos/ROMPLANT.EXE"}; do
  [ -e "$f" ] || die "$f is missing: build first (cmake --build build)"
done
command -v qemu-system-x86_64 > /dev/null || die "qemu-system-x86_64 is missing: run tools/setup.sh"

if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf -- "$work"' EXIT
else
  mkdir -p -- "$work"
  rm -f -- "$work"/{stdout,console,log,seabios}.txt "$work/qemu.log" "$work/disk.img"
fi

# Drive C: the given folder, or a fresh one, with the program in its root
# when it is a host file, and ROMPLANT.EXE when a record is wanted.
c=$work/c
rm -rf -- "$c"
if [ -n "$drive" ]; then
  [ -d "$drive" ] || die "no folder $drive"
  cp -a -- "$drive" "$c"
else
  mkdir -p -- "$c"
fi
if [[ $program =~ ^[A-Za-z]:\\ ]]; then
  dos_path=$program
else
  [ -f "$program" ] || die "no file $program"
  name=$(basename -- "$program" | tr '[:lower:]' '[:upper:]')
  cp -- "$program" "$c/$name"
  dos_path="C:\\$name"
fi
runs=()
if [ -n "$record" ]; then
  cp -- "$dos/ROMPLANT.EXE" "$c/ROMPLANT.EXE"
  runs+=(--run "C:\\ROMPLANT.EXE $record")
fi
line=$dos_path
[ ${#args[@]} -eq 0 ] || line+=" ${args[*]}"
runs+=(--run "$line")

"$tool" make --boot "$dos/QBOOT.BIN" --drive "$c" --output "$work/disk.img" --keys "$keys" "${runs[@]}"

# TCG only; no network card (no option ROM of its own); the standard VGA
# with its video BIOS. Ports E9h, EAh and EBh: standard output, console and
# the loader's log; 402h: SeaBIOS's own messages; F4h: the exit. With
# -icount an OUT ends its translation block, so the SMI that an OUT to B2h
# raises is taken right behind that instruction, as a processor takes it;
# without it TCG takes the SMI only at the block's end, after instructions
# that may have changed the registers the handler reads.
set +e
timeout --kill-after=5 "$timeout" qemu-system-x86_64 \
  -machine "$machine",accel=tcg -cpu qemu64 -icount shift=auto -m 128M -display none -no-reboot -nic none \
  -monitor none -serial none -parallel none \
  -drive file="$work/disk.img",format=raw,if=ide,index=0 -boot c \
  -debugcon file:"$work/stdout.txt" \
  -chardev file,id=console,path="$work/console.txt" -device isa-debugcon,iobase=0xea,chardev=console \
  -chardev file,id=log,path="$work/log.txt" -device isa-debugcon,iobase=0xeb,chardev=log \
  -chardev file,id=seabios,path="$work/seabios.txt" -device isa-debugcon,iobase=0x402,chardev=seabios \
  -device isa-debug-exit,iobase=0xf4,iosize=0x04 \
  -d int -trace apm_io_write -D "$work/qemu.log" \
  2> "$work/qemu.stderr"
status=$?
set -e

echo "--- console"
[ -s "$work/console.txt" ] && cat "$work/console.txt" && echo
echo "--- standard output"
[ -s "$work/stdout.txt" ] && tr -d '\r' < "$work/stdout.txt"
echo "---"
grep -E '^(run|end|stop:|drive:)' "$work/log.txt" 2> /dev/null || true

# Software SMIs: each write to B2h that QEMU's log shows followed by an
# entry into SMM, with the registers at the entry.
awk '/apm_io_write write addr=0x0 / { split($NF, v, "=0x"); value = toupper(v[2]); next }
     /^SMM: enter/ { entered = value != ""; next }
     entered && /^EAX=/ { regs = $1 " " $2 " " $4; next }
     entered && /^ESI=/ { printf "B2h <- %sh %s %s\n", value, regs, $1; entered = 0; value = "" }' \
  "$work/qemu.log" > "$work/smis.txt" 2> /dev/null || true
echo "software SMIs through B2h since the start:" \
  "$(awk '{ n[$3]++ } END { for (v in n) printf "%s x%d, ", v, n[v] }' "$work/smis.txt" | sed 's/, $//')"
# Those beyond SeaBIOS's own (00h relocates SMBASE, B5h its 32-bit calls).
grep -v -E '<- (00|B5)h ' "$work/smis.txt" | sed 's/^/SMI: /' || true

if [ -n "$drive" ]; then
  "$tool" extract "$work/disk.img" "$drive" --changed > "$work/changed.txt"
  sed 's/^/written back: /' "$work/changed.txt"
fi

last=$(grep -E '^(exit code|stop:)' "$work/log.txt" 2> /dev/null | tail -1 || true)
if [ "$status" = 124 ] || [ "$status" = 137 ]; then
  echo "time limit of ${timeout} s reached"
  exit 2
elif [ "$status" = 0 ]; then
  echo "the program restarted the machine"
  exit 100
elif [[ $last == "exit code "* ]] && [ $(((${last#exit code } * 2 + 1) & 255)) = "$status" ]; then
  echo "$last"
  exit "${last#exit code }"
else
  echo "the run failed (QEMU status $status): ${last:-no word from the loader}"
  cat "$work/qemu.stderr" >&2
  exit 2
fi
