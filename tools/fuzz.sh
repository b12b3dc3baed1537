#!/usr/bin/env bash
# Builds the libFuzzer targets (clang++ with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each one, in one of two
# ways:
#
#   tools/fuzz.sh --check   what CI runs (tools/test.sh): each target over its
#                           seeds and kept findings (tests/fuzz/corpus/<target>/,
#                           in the order of their names), then for a fixed
#                           number of runs with a fixed seed. The same tree gives
#                           the same executions, coverage and result on any
#                           machine; nothing is written but the log and the
#                           input of a failure.
#   tools/fuzz.sh [SECONDS] exploring, for people: each target for SECONDS
#                           (default 60) with a random seed, going on from the
#                           inputs that earlier runs gathered in
#                           build-fuzz/corpus/<target>/.
#
# Prints the executions and the coverage of every target; exits non-zero when
# a target met a crash, a sanitizer report, a leak or a hang, whose input is
# kept as build-fuzz/artifacts/<target>-*. tests/README.md says how a finding
# is kept. Each target runs with a temporary folder of its own as TMPDIR,
# removed after it whatever the target did.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
targets="image_scan acpi_walk bios_info update_request string update_facility shipped_file board_file"

# Runs per target in the check: about 40 to 60 s each on this project's
# machine (2 cores) while others build on it; an idle machine is faster, a
# loaded one slower, never fewer runs. Several targets write files for every
# input, so the disk sets their pace as much as the processor. The seed is
# fixed, so that a change of result is a change of the tree.
declare -A check_runs=(
  [image_scan]=20000
  [acpi_walk]=8000
  [bios_info]=6000
  [update_request]=2000000
  [string]=1500000
  [update_facility]=10000
  [shipped_file]=10000
  [board_file]=150000
)
check_seed=1

mode=explore
seconds=60
case "${1:-}" in
  --check) mode=check ;;
  "") ;;
  *) seconds=$1 ;;
esac

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPENNARO_SANITIZE=ON -DPENNARO_FUZZ=ON > /dev/null
cmake --build "$build" -j2 --target fuzz_targets
mkdir -p "$build/artifacts"

tmp=
trap '[ -z "$tmp" ] || rm -rf -- "$tmp"' EXIT

status=0
printf '%-16s %-7s %12s %8s %8s\n' target result executions cov features
for t in $targets; do
  log="$build/fuzz_$t.log"
  tmp=$(mktemp -d /tmp/pennaro-fuzz.XXXXXX)
  # -timeout: an input that runs this long counts as a hang.
  args=(-timeout=30 -print_final_stats=1 -artifact_prefix="$PWD/$build/artifacts/$t-")
  run=()
  if [ "$mode" = check ]; then
    # The inputs as a list in a fixed order (libFuzzer's order within a
    # directory is the file system's, and its shuffle starts from that), and
    # no corpus folder, so nothing gathered earlier counts. Without address
    # randomization: some coverage depends on where the heap and the stack
    # lie.
    inputs=$(find "$PWD/tests/fuzz/corpus/$t" -type f | LC_ALL=C sort | paste -s -d ,)
    args+=(-runs="${check_runs[$t]}" -seed="$check_seed" -seed_inputs="$inputs")
    # The drive folder by a name without random letters, in the target's
    # own folder (tests/fuzz/fuzz_bench.h says why).
    run=(env -C "$tmp" PENNARO_FUZZ_DRIVE=drive setarch "$(uname -m)" -R)
  else
    mkdir -p "$build/corpus/$t"
    args+=(-max_total_time="$seconds" "$build/corpus/$t" "tests/fuzz/corpus/$t")
  fi
  result=ok
  if ! TMPDIR=$tmp "${run[@]}" "$PWD/$build/tests/fuzz/fuzz_$t" "${args[@]}" > "$log" 2>&1; then
    result=FAILED
    status=1
  fi
  rm -rf -- "$tmp"
  tmp=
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
