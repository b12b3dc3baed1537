#!/usr/bin/env bash
# Installs what is missing, builds both targets (host and DOS) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2
ctest --test-dir build --output-on-failure -j2

# The host driver end to end on the board model, with the text, argument and
# image code, under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENNARO_SANITIZE=ON
cmake --build build-asan -j2 --target driver_tests text_tests app_tests image_tests fuzz_regression_tests
for t in text/text_tests app/app_tests image/image_tests fuzz_regressions/fuzz_regression_tests; do
  "build-asan/tests/$t" --gtest_brief=1
done
# A run that fails after the second BiosInfo ends in exitProcess while only a
# local of runPennaro holds it (it never enters a slot); DOS takes the memory
# back at the process end. With two-frame allocation stacks the suppression
# covers exactly the blocks runPennaro allocated itself and still held: the
# slots stay reachable, and every block the core allocates is checked.
printf 'leak:runPennaro\n' > build-asan/process_end.supp
ASAN_OPTIONS=malloc_context_size=2 LSAN_OPTIONS=suppressions=build-asan/process_end.supp \
  build-asan/tests/driver/driver_tests --gtest_brief=1
bash tools/fuzz.sh 60
