#!/usr/bin/env bash
# A host executable that does not simulate holds nothing of the simulator:
# no board model, processor model, pcsim or the board's implementation of
# platform.h among its symbols, and neither Unicorn nor Capstone among its
# libraries. (The board-file library, which reads and checks board files
# without a board, is allowed: pennaro-pack refuses a board as pcsim does.)
#
#   tests/tools/no_simulator.sh EXECUTABLE
set -euo pipefail
exe=$1
found=$( { nm -C "$exe" | grep -E ' (sim::(Board|Cpu|PhysicalMemory|KeyboardController|Pic|PciBus|Cmos)::|pcsim::|plat::host::attachBoard|uc_open|cs_open)' || true; } |
  head -5)
libs=$( { ldd "$exe" | grep -E 'libunicorn|libcapstone' || true; } )
if [ -n "$found$libs" ]; then
  echo "$exe holds the simulator:"
  printf '%s\n' "$found" "$libs"
  exit 1
fi
echo "$exe: nothing of the simulator"
