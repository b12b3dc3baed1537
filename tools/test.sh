#!/usr/bin/env bash
# Installs what is missing, builds both targets (host and DOS) and runs every
# test: each step runs whatever an earlier one found, and the script fails at
# the end, naming the steps that failed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2

failed=()

# The host driver end to end on the board model, with the text, argument and
# image code, and BOARDCAP's capture, under AddressSanitizer and
# UndefinedBehaviorSanitizer.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENNARO_SANITIZE=ON
cmake --build build-asan -j2 --target driver_tests text_tests app_tests image_tests fuzz_regression_tests capture_tests
for t in driver/driver_tests text/text_tests app/app_tests image/image_tests fuzz_regressions/fuzz_regression_tests \
    capture/capture_tests; do
  "build-asan/tests/$t" --gtest_brief=1 || failed+=("sanitized $t")
done

# Every fuzz target over its seeds and kept findings, then a fixed number of
# runs from a fixed seed: the same tree, the same result.
bash tools/fuzz.sh --check || failed+=("fuzz targets (tools/fuzz.sh --check)")

# Every test of both builds: unit tests, pcsim, DOSBox and FreeDOS runs. Last, so its
# summary closes the output.
ctest --test-dir build --output-on-failure -j2 || failed+=("ctest")

if [ ${#failed[@]} -gt 0 ]; then
  printf 'test: failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
