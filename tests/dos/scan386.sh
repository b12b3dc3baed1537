#!/usr/bin/env bash
# Disassembles the code segment of a DOS executable built by pennaro.ld and
# fails on any instruction a 386 (with its 387 coprocessor) does not have,
# and on any 32-bit operation in the entry before the processor test.
# CPUID, RDMSR and WRMSR are the exceptions: the processor wrappers of the
# platform hold them, and the program runs them only where the processor
# has them.
#   scan386.sh FILE.EXE
set -euo pipefail
exe=$1
# SS in the header: the data segment, in paragraphs behind the code at 20h.
code_paras=$(od -An -tu2 -j14 -N2 "$exe" | tr -d ' ')
stop=$((32 + code_paras * 16))
listing=$(objdump -D -b binary -m i8086 --start-address=32 --stop-address=$stop "$exe")
[ "$(grep -c . <<< "$listing")" -gt 100 ] || { echo "FAIL: no code disassembled"; exit 1; }
later='bswap|cmpxchg|cmpxchg8b|xadd|invd|wbinvd|invlpg|rdtsc|rdtscp|rdpmc|rsm|cmov[a-z]*|fcmov[a-z]*|fcomip?|fucomip?|fisttp[a-z]*|sysenter|sysexit|syscall|sysret|ud2|movbe|popcnt|lzcnt|tzcnt|prefetch[a-z0-9]*|[lsm]fence|clflush|emms|pause'
bad=$(grep -P "\t($later)\b" <<< "$listing" || true)
registers=$(grep -P '%[xy]?mm[0-9]' <<< "$listing" || true)
if [ -n "$bad$registers" ]; then
  echo "FAIL: instructions beyond the 386 in $exe:"
  printf '%s\n%s\n' "$bad" "$registers" | head -20
  exit 1
fi
# The entry, up to the CLI that precedes the segment set-up, decides on the
# processor: nothing in it may be a 32-bit operation (66h or 67h prefix, or
# an E register), or an 8086 would run it before it can be turned away.
prelude=$(awk -F'\t' 'NR > 7 { print; if ($3 ~ /^cli/) exit }' <<< "$listing")
grep -q $'\tcli' <<< "$prelude" || { echo "FAIL: no CLI in the entry"; exit 1; }
wide=$(awk -F'\t' '$2 ~ /^(66|67) / || $3 ~ /%e[a-z][a-z]/' <<< "$prelude")
if [ -n "$wide" ]; then
  echo "FAIL: 32-bit operations before the processor test in $exe:"
  echo "$wide"
  exit 1
fi
echo "PASS: $(basename "$exe"): $((code_paras * 16)) bytes of code, 386 instructions only" \
     "($(grep -cP '\t(cpuid|rdmsr|wrmsr)\b' <<< "$listing") CPUID/RDMSR/WRMSR in the wrappers)"
