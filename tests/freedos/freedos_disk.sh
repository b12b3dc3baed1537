#!/usr/bin/env bash
# Makes the disks a technician boots FreeDOS from, with Debian's tools only:
# a partitioned FAT16 hard disk (the MBR code of makebootfat, one active
# partition at LBA 63 on a 16-head, 63-sector geometry, mkfs.fat, mtools),
# or a copy of the FreeDOS boot floppy. Files get fixed time stamps
# (SOURCE_DATE_EPOCH, 2020-01-01 when unset), so one recipe gives one image.
#
#   freedos_disk.sh hd --output IMG [--size MB] [--system] [--tree DIR]
#                      [--config FILE] [--autoexec FILE] [--freedos DIR]
#   freedos_disk.sh floppy --output IMG [--tree DIR] [--config FILE]
#                      [--autoexec FILE] [--freedos DIR]
#
#   --size MB        the hard disk's size, rounded up to whole cylinders (16)
#   --system         boots FreeDOS from the disk: FreeDOS's FAT16 boot code
#                    in the partition, KERNEL.SYS and COMMAND.COM from the
#                    floppy in its root, and a CONFIG.SYS whose shell is
#                    C:\COMMAND.COM (unless --config gives one)
#   --tree DIR       a host folder copied into the root, subfolders included
#   --config FILE, --autoexec FILE
#                    CONFIG.SYS and AUTOEXEC.BAT, written with CR LF ends
#   --freedos DIR    where freedos-boot-1440k.img and
#                    freedos-fat16-bootsector.bin are (default: as
#                    freedos_dir.sh finds them)
#
# Read a file back with mtools: mcopy -i IMG@@32256 ::PATH HOSTFILE (a hard
# disk's partition starts 63 sectors, 32256 bytes, in).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

die() {
  echo "freedos_disk: $*" >&2
  exit 2
}
[ $# -ge 1 ] || die "hd or floppy first (see the head of $0)"
kind=$1
shift
case $kind in hd | floppy) ;; *) die "hd or floppy, not $kind" ;; esac
output=
size=16
system=
tree=
config=
autoexec=
freedos=
while [ $# -gt 0 ]; do
  case $1 in
    --output) output=${2:?}; shift 2 ;;
    --size) size=${2:?}; shift 2 ;;
    --system) system=1; shift ;;
    --tree) tree=${2:?}; shift 2 ;;
    --config) config=${2:?}; shift 2 ;;
    --autoexec) autoexec=${2:?}; shift 2 ;;
    --freedos) freedos=${2:?}; shift 2 ;;
    *) die "unknown argument $1" ;;
  esac
done
[ -n "$output" ] || die "--output is needed"
[[ $size =~ ^[0-9]+$ ]] && [ "$size" -ge 2 ] && [ "$size" -le 1024 ] || die "--size is 2 to 1024 (MB)"
[ -z "$tree" ] || [ -d "$tree" ] || die "no folder $tree"
[ -n "$freedos" ] || freedos=$(bash "$here/freedos_dir.sh") || die "no FreeDOS files: $(bash "$here/freedos_dir.sh" 2>&1)"
floppy=$freedos/freedos-boot-1440k.img
bootsector=$freedos/freedos-fat16-bootsector.bin
mbr=/usr/lib/makebootfat/mbrfat.bin
for f in "$floppy" "$bootsector"; do [ -f "$f" ] || die "no $f"; done
for t in mcopy mkfs.fat; do command -v "$t" > /dev/null || die "no $t: run tools/setup.sh"; done
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1577836800}
export MTOOLS_SKIP_CHECK=1

tmp=$(mktemp -d)
trap 'rm -rf -- "$tmp"' EXIT
# Text for DOS: CR LF line ends, whatever the host file has.
dos_text() { sed 's/\r$//; s/$/\r/' "$1" > "$2"; }

# The hard disk's geometry: 16 heads, 63 sectors a track, the partition on
# the second track as DOS's FDISK places it.
Heads=16
Sectors=63
Start=63
# CHS bytes of an LBA as a partition entry holds them (head, sector with
# the cylinder's bits 9-8, cylinder's bits 7-0).
chs() {
  local lba=$1 c h s
  c=$((lba / (Heads * Sectors)))
  h=$((lba / Sectors % Heads))
  s=$((lba % Sectors + 1))
  printf '\\x%02x\\x%02x\\x%02x' "$h" $(((s | (c >> 2 & 0xC0)) & 0xFF)) $((c & 0xFF))
}
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }

if [ "$kind" = hd ]; then
  [ -f "$mbr" ] || die "no $mbr: run tools/setup.sh (makebootfat)"
  cylinder=$((Heads * Sectors))
  total=$(((size * 2048 + cylinder - 1) / cylinder * cylinder))
  [ $((total / cylinder)) -le 1024 ] || die "more cylinders than CHS can name"
  count=$((total - Start))
  # FAT16 below 32 MB is type 04h, from 32 MB on 06h.
  if [ "$count" -lt 65536 ]; then type=4; else type=6; fi
  rm -f -- "$output"
  truncate -s $((total * 512)) "$output"
  mkfs.fat -F 16 --offset "$Start" -h "$Start" -g "$Heads/$Sectors" --invariant "$output" > /dev/null
  # The MBR: makebootfat's code, then the one active partition and 55AAh.
  dd if="$mbr" of="$output" bs=1 count=446 conv=notrunc status=none
  printf "\\x80$(chs "$Start")\\x$(printf %02x "$type")$(chs $((total - 1)))$(le32 "$Start")$(le32 "$count")" |
    dd of="$output" bs=1 seek=446 conv=notrunc status=none
  printf '\x55\xaa' | dd of="$output" bs=1 seek=510 conv=notrunc status=none
  img="$output@@$((Start * 512))"
  drive=C
else
  cp -- "$floppy" "$output"
  chmod u+w -- "$output"
  img=$output
  drive=A
fi

if [ -n "$system" ]; then
  [ "$kind" = hd ] || die "--system is for hd (the floppy boots as it is)"
  # FreeDOS's boot code over the partition's first sector, the BPB that
  # mkfs.fat wrote kept (bytes 0-3Dh) and the signature too.
  dd if="$bootsector" of="$output" bs=1 skip=$((0x3E)) seek=$((Start * 512 + 0x3E)) count=$((0x1FE - 0x3E)) \
    conv=notrunc status=none
  # KERNEL.SYS first, so that it lies where the boot code looks first.
  mcopy -i "$floppy" ::KERNEL.SYS ::COMMAND.COM "$tmp/"
  mcopy -i "$img" "$tmp/KERNEL.SYS" ::KERNEL.SYS
  mcopy -i "$img" "$tmp/COMMAND.COM" ::COMMAND.COM
  if [ -z "$config" ]; then
    printf 'SWITCHES=/N\nFILES=20\nBUFFERS=20\nSHELL=C:\\COMMAND.COM /E:512 /P\n' > "$tmp/config.lf"
    config=$tmp/config.lf
  fi
fi
if [ -n "$config" ]; then
  dos_text "$config" "$tmp/CONFIG.SYS"
  mcopy -o -i "$img" "$tmp/CONFIG.SYS" ::CONFIG.SYS
fi
if [ -n "$autoexec" ]; then
  dos_text "$autoexec" "$tmp/AUTOEXEC.BAT"
  mcopy -o -i "$img" "$tmp/AUTOEXEC.BAT" ::AUTOEXEC.BAT
fi
if [ -n "$tree" ] && [ -n "$(ls -A -- "$tree")" ]; then
  mcopy -o -s -i "$img" "$tree"/* ::
fi
echo "drive $drive: $output"
