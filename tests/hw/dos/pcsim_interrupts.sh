#!/usr/bin/env bash
# Interrupts stay disabled across the A20 sequence and the switch into
# protected mode. On a board whose timer interrupts every 3 instructions
# (and without a firmware record, so the run ends right after the set-up),
# PENNARO.EXE ends as it should, with its refusal and exit code 1, while
# the same program built with interrupts left enabled there meets a timer
# interrupt inside the protected-mode window: a harness error.
#   pcsim_interrupts.sh PCSIM PENNARO.EXE UNMASKED.EXE WORK_DIR
set -euo pipefail
pcsim=$1
built=$2
unmasked=$3
work=$4
rm -rf -- "$work"
mkdir -p -- "$work/drive"
cp "$built" "$work/drive/PENNARO.EXE"
cp "$unmasked" "$work/drive/UNMASKED.EXE"

fail() {
  echo "FAIL: $*"
  exit 1
}

cat > "$work/board.toml" <<TOML
name = "timer-every-3"
[timer]
period = 3
TOML

run() {  # run NAME: pcsim's status in $status, its error output in $work/NAME.err
  status=0
  "$pcsim" --board "$work/board.toml" --drive "$work/drive" --report "$work/$1.json" -- "C:\\$1.EXE" /C \
    > "$work/$1.out" 2> "$work/$1.err" || status=$?
}

run PENNARO
[ "$status" = 1 ] || fail "PENNARO.EXE: pcsim status $status, not 1: $(cat "$work/PENNARO.err")"
grep -q "This utility is not for this platform!" "$work/PENNARO.out" || fail "PENNARO.EXE: no refusal"
grep -q '"timer": [1-9]' "$work/PENNARO.json" || fail "PENNARO.EXE: no timer interrupt was taken"

run UNMASKED
[ "$status" = 2 ] || fail "UNMASKED.EXE: pcsim status $status, not 2 (a harness error)"
grep -q "hardware interrupt in protected mode" "$work/UNMASKED.err" ||
  fail "UNMASKED.EXE: $(cat "$work/UNMASKED.err")"
echo "PASS: the masked set-up runs through the timer's interrupts; unmasked, one comes in protected mode"
