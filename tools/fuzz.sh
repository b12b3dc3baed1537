#!/usr/bin/env bash
# Builds the libFuzzer targets (clang++ with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each one for SECONDS
# (default 60) from its seeds in tests/fuzz/corpus/<target>/. New inputs
# gather in build-fuzz/corpus/<target>/, so later runs go on from there.
# Prints the executions and the coverage of every target; exits non-zero
# when a target met a crash, a sanitizer report, a leak or a hang, whose
# input is kept as build-fuzz/artifacts/<target>-*.
#
#   tools/fuzz.sh          a minute per target, as CI runs it
#   tools/fuzz.sh 1800     half an hour per target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz
targets="image_scan acpi_walk bios_info update_request string update_facility shipped_file board_file"

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPENNARO_SANITIZE=ON -DPENNARO_FUZZ=ON > /dev/null
cmake --build "$build" -j2 --target fuzz_targets
mkdir -p "$build/artifacts"

status=0
printf '%-16s %-7s %12s %8s %8s\n' target result executions cov features
for t in $targets; do
  mkdir -p "$build/corpus/$t"
  log="$build/fuzz_$t.log"
  result=ok
  # -timeout: an input that runs this long counts as a hang.
  if ! "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t-" "$build/corpus/$t" "tests/fuzz/corpus/$t" > "$log" 2>&1; then
    result=FAILED
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  last=$(grep -E '^#[0-9]+.* cov: ' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<< "$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<< "$last")
  printf '%-16s %-7s %12s %8s %8s\n' "$t" "$result" "${runs:-?}" "${cov:-?}" "${ft:-?}"
  if [ "$result" != ok ]; then
    grep -E 'ERROR|invariant broken|SUMMARY|Test unit written' "$log" | head -n 20 || true
    echo "(whole output: $log)"
  fi
done
exit $status
