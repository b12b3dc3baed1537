#!/usr/bin/env bash
# Boots FreeDOS on QEMU (TCG) with Debian's SeaBIOS from disks that
# freedos_disk.sh made, until RUNEND.EXE ends the run, the machine restarts
# (-no-reboot ends QEMU there) or the time limit. The disks are used in
# place: read their files back with mtools afterwards.
#
#   freedos_boot.sh --work DIR [--machine pc|q35] [--hda IMG] [--hdb IMG]
#                   [--floppy IMG] [--boot c|a] [--key TEXT KEY]...
#                   [--smis] [--timeout SECONDS]
#
#   --hda, --hdb     the first and second hard disk (C: and D:)
#   --floppy         the floppy (A:); --boot a boots from it (c by default)
#   --key TEXT KEY   when TEXT shows on the screen, press KEY (a QEMU key
#                    name: spc, ret, y, ...) through QMP; pairs in turn
#   --smis           log the software SMIs raised through B2h (smis.txt: one
#                    line each, "B2h <- EFh EAX=... EBX=... EDX=... ESI=...")
#   --timeout        the run's limit in host seconds (120)
#
# -icount shift=5,sleep=off and a fixed clock: a run without keys repeats
# to the byte. Files in DIR: screen.txt (RUNEND's rows, "AA|text", then
# "exit code N"), live-screen.txt (the last screen QMP read), marks.txt
# (what programs wrote to port E9h), seabios.txt (SeaBIOS's messages),
# smis.txt. Exit status: the DOS exit code RUNEND reported; 100 when the
# machine restarted; 2 when the run failed (time limit, QEMU, no exit).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

die() {
  echo "freedos_boot: $*" >&2
  exit 2
}
work=
machine=pc
hda=
hdb=
floppy=
boot=c
keys=()
smis=
timeout=120
while [ $# -gt 0 ]; do
  case $1 in
    --work) work=${2:?}; shift 2 ;;
    --machine) machine=${2:?}; shift 2 ;;
    --hda) hda=${2:?}; shift 2 ;;
    --hdb) hdb=${2:?}; shift 2 ;;
    --floppy) floppy=${2:?}; shift 2 ;;
    --boot) boot=${2:?}; shift 2 ;;
    --key) keys+=("${2:?}" "${3:?}"); shift 3 ;;
    --smis) smis=1; shift ;;
    --timeout) timeout=${2:?}; shift 2 ;;
    *) die "unknown argument $1" ;;
  esac
done
[ -n "$work" ] || die "--work is needed"
case $machine in pc | q35) ;; *) die "--machine is pc or q35" ;; esac
case $boot in c | a) ;; *) die "--boot is c or a" ;; esac
[ -n "$hda$floppy" ] || die "no disk"
command -v qemu-system-x86_64 > /dev/null || die "no qemu-system-x86_64: run tools/setup.sh"
mkdir -p -- "$work"
rm -f -- "$work"/{screen,live-screen,marks,seabios,smis}.txt "$work/qemu.log" "$work/qmp.sock"

disks=()
# On q35 the disks sit on the AHCI controller's ports, as SATA disks do;
# index 0 and 1 are the first two either way.
[ -z "$hda" ] || disks+=(-drive "file=$hda,format=raw,if=ide,index=0")
[ -z "$hdb" ] || disks+=(-drive "file=$hdb,format=raw,if=ide,index=1")
[ -z "$floppy" ] || disks+=(-drive "file=$floppy,format=raw,if=floppy,index=0")
logging=()
[ -z "$smis" ] || logging=(-d int -trace apm_io_write -D "$work/qemu.log")

python3 "$here/qmp_watch.py" "$work/qmp.sock" "$work/live-screen.txt" "${keys[@]}" > "$work/keys.txt" 2>&1 &
watcher=$!
set +e
timeout --kill-after=5 "$timeout" qemu-system-x86_64 \
  -machine "$machine",accel=tcg -cpu qemu64 -m 128M -display none -no-reboot -nic none \
  -icount shift=5,sleep=off -rtc base=2020-01-01T00:00:00,clock=vm \
  -monitor none -serial none -parallel none -qmp unix:"$work/qmp.sock",server=on,wait=off \
  "${disks[@]}" -boot "$boot" \
  -debugcon file:"$work/marks.txt" \
  -chardev file,id=screen,path="$work/screen.txt" -device isa-debugcon,iobase=0xeb,chardev=screen \
  -chardev file,id=seabios,path="$work/seabios.txt" -device isa-debugcon,iobase=0x402,chardev=seabios \
  -device isa-debug-exit,iobase=0xf4,iosize=0x04 \
  "${logging[@]}" 2> "$work/qemu.stderr"
status=$?
set -e
# The watcher ends when QMP's socket closes; one that never met it goes now.
kill "$watcher" 2> /dev/null || true
wait "$watcher" 2> /dev/null || true
rm -f -- "$work/qmp.sock" "$work"/screen-*

if [ -n "$smis" ]; then
  # Each write to B2h that QEMU's log shows followed by an entry into SMM,
  # with the registers at the entry.
  awk '/apm_io_write write addr=0x0 / { split($NF, v, "=0x"); value = toupper(v[2]); next }
       /^SMM: enter/ { entered = value != ""; next }
       entered && /^EAX=/ { regs = $1 " " $2 " " $4; next }
       entered && /^ESI=/ { printf "B2h <- %sh %s %s\n", value, regs, $1; entered = 0; value = "" }' \
    "$work/qemu.log" > "$work/smis.txt"
  rm -f -- "$work/qemu.log"
fi

last=$(grep '^exit code ' "$work/screen.txt" 2> /dev/null | tail -1 || true)
if [ "$status" = 124 ] || [ "$status" = 137 ]; then
  echo "freedos_boot: time limit of $timeout s reached; the screen:" >&2
  cat "$work/live-screen.txt" >&2 2> /dev/null || true
  exit 2
elif [ "$status" = 0 ]; then
  exit 100
elif [[ $last == "exit code "* ]] && [ $(((${last#exit code } * 2 + 1) & 255)) = "$status" ]; then
  exit "${last#exit code }"
else
  echo "freedos_boot: the run failed (QEMU status $status)" >&2
  cat "$work/qemu.stderr" >&2
  exit 2
fi
