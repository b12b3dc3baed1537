#!/usr/bin/env bash
# Installs what is missing, builds both targets (host and DOS) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2

# The host driver end to end on the board model, with the text, argument and
# image code, and BOARDCAP's capture, under AddressSanitizer and
# UndefinedBehaviorSanitizer.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENNARO_SANITIZE=ON
cmake --build build-asan -j2 --target driver_tests text_tests app_tests image_tests fuzz_regression_tests capture_tests
for t in driver/driver_tests text/text_tests app/app_tests image/image_tests fuzz_regressions/fuzz_regression_tests \
    capture/capture_tests; do
  "build-asan/tests/$t" --gtest_brief=1
done

# Every fuzz target for a minute.
bash tools/fuzz.sh 60

# Every test of both builds: unit tests, pcsim, DOSBox and QEMU runs. Last, so its
# summary closes the output.
ctest --test-dir build --output-on-failure -j2
