#!/usr/bin/env bash
# The benchmark on a real DOS: FreeDOS on QEMU with SeaBIOS (tests/freedos),
# booted from a FAT16 disk C: that holds a shipped file with a 32 MB image at
# C:\UPDATE.EXE and at C:\TOOLS\UPDATE.EXE. With -icount the guest's time
# stamp counter follows the instructions executed; TSCMARK.EXE reads it
# before and after each command. In one boot:
#   check   C:\UPDATE.EXE /C from C:\ (the model check and the Place_Offset
#           search over the whole file, no copy)  against  COPY UPDATE.EXE NUL
#   run     UPDATE.EXE /C from C:\TOOLS (the same and the copy to C:\)
#           against  COPY UPDATE.EXE C:\X.EXE
# Each command's time is the marks' difference less that of two marks in a
# row. Disk completions vary a little from boot to boot: the figures are the
# median of several boots, with the lowest and highest.
#
#   tools/bench-freedos.sh [--build DIR] [--boots N] [--machine pc|q35] [--size MB]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
boots=5
machine=pc
size=32
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=${2:?}; shift 2 ;;
    --boots) boots=${2:?}; shift 2 ;;
    --machine) machine=${2:?}; shift 2 ;;
    --size) size=${2:?}; shift 2 ;;
    *) echo "bench-freedos: unknown argument $1" >&2; exit 2 ;;
  esac
done
fd=tests/freedos
bash "$fd/freedos_dir.sh" > /dev/null || { echo "bench-freedos: no FreeDOS files" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja > /dev/null
cmake --build "$build" -j2 --target pennaro-pack dos_PENNARO_EXE dos_TSCMARK_EXE dos_RUNEND_EXE \
  dos_ROMPLANT_EXE > /dev/null
dos=$(cat "$build/dos_dir.txt")
pack=$build/tools/pennaro-pack

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
mkdir -p "$work/tree/TOOLS"
"$pack" make-image --output "$work/image.bin" --size "${size}M" --model DEMO-BOARD --version P2.07 \
  --date 2017/01/02 --min-version 2.00 --fill noise > /dev/null
"$pack" --exe "$dos/PENNARO.EXE" --image "$work/image.bin" --name NEWBIOS --output "$work/tree/UPDATE.EXE" > /dev/null
rm -f -- "$work/image.bin"
cp -- "$work/tree/UPDATE.EXE" "$work/tree/TOOLS/UPDATE.EXE"
cp -- "$dos/TSCMARK.EXE" "$dos/RUNEND.EXE" "$dos/ROMPLANT.EXE" "$work/tree/"
bytes=$(stat -c %s "$work/tree/UPDATE.EXE")
cat > "$work/autoexec.txt" <<'BAT'
@ECHO OFF
C:\ROMPLANT.EXE DEMO-BOARD P2.05 2016/03/09 2.00 > NUL
IF ERRORLEVEL 1 C:\RUNEND.EXE 99
CLS
C:\TSCMARK.EXE null0
C:\TSCMARK.EXE null1
C:\TSCMARK.EXE check0
C:\UPDATE.EXE /C > NUL
C:\TSCMARK.EXE check1
C:\TSCMARK.EXE copynul0
COPY C:\UPDATE.EXE NUL > NUL
C:\TSCMARK.EXE copynul1
CD \TOOLS
C:\TSCMARK.EXE run0
UPDATE.EXE /C > NUL
C:\TSCMARK.EXE run1
C:\TSCMARK.EXE copy0
COPY UPDATE.EXE C:\X.EXE > NUL
C:\TSCMARK.EXE copy1
C:\RUNEND.EXE 0
BAT
# The disk: two shipped files and two copies, and room to spare.
disk=$((size * 4 + 32))
bash "$fd/freedos_disk.sh" hd --output "$work/c0.img" --size "$disk" --system --tree "$work/tree" \
  --autoexec "$work/autoexec.txt" > /dev/null

for ((b = 1; b <= boots; ++b)); do
  cp -- "$work/c0.img" "$work/c.img"
  status=0
  bash "$fd/freedos_boot.sh" --work "$work/run" --machine "$machine" --hda "$work/c.img" --timeout 600 || status=$?
  [ "$status" = 0 ] || { cat "$work/run/screen.txt" >&2; echo "bench-freedos: boot $b ended with $status" >&2; exit 1; }
  # Both runs of the program passed every check and ended at the variable
  # write, which SeaBIOS cannot serve.
  [ "$(grep -c '^07|Set Varible Fail !!$' "$work/run/screen.txt")" = 2 ] ||
    { cat "$work/run/screen.txt" >&2; echo "bench-freedos: the program's runs did not both end at the write" >&2; exit 1; }
  MTOOLS_SKIP_CHECK=1 mcopy -n -i "$work/c.img@@32256" ::NEWBIOS.EXE "$work/copy.exe"
  cmp -s "$work/copy.exe" "$work/tree/UPDATE.EXE" || { echo "bench-freedos: the program's copy differs" >&2; exit 1; }
  cp -- "$work/run/marks.txt" "$work/marks-$b.txt"
done

python3 - "$machine" "$bytes" "$work"/marks-*.txt <<'PY'
import statistics, sys
machine, size, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
boots = []
for name in files:
    marks = dict((label, int(value, 16)) for label, value in (l.split() for l in open(name) if l.strip()))
    null = marks["null1"] - marks["null0"]
    cost = lambda what: marks[what + "1"] - marks[what + "0"] - null
    boots.append({w: cost(w) for w in ("check", "copynul", "run", "copy")})
def show(label, values, fmt):
    med = statistics.median(values)
    print("| %s | %s | %s to %s |" % (label, fmt(med), fmt(min(values)), fmt(max(values))))
print("FreeDOS on QEMU (%s), SeaBIOS, -icount shift=5: %d boots, a shipped file of %d bytes" % (machine, len(boots), size))
print()
print("| Figure | median | lowest to highest |")
print("|---|---|---|")
mc = lambda v: "%.1f M" % (v / 1e6)
for w, text in (("check", "the program's check from C:\\ (/C, no copy), TSC ticks"),
                ("copynul", "COPY UPDATE.EXE NUL, TSC ticks"),
                ("run", "the program's run from C:\\TOOLS (/C, with the copy), TSC ticks"),
                ("copy", "COPY UPDATE.EXE C:\\X.EXE, TSC ticks")):
    show(text, [b[w] for b in boots], mc)
show("check / COPY to NUL", [b["check"] / b["copynul"] for b in boots], lambda v: "%.3f" % v)
show("run / COPY", [b["run"] / b["copy"] for b in boots], lambda v: "%.3f" % v)
PY
