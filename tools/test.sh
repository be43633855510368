#!/usr/bin/env bash
# Installs what is missing, builds Quorvwatch twice (optimised, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds; builds the tests whose code
# runs on several threads with ThreadSanitizer and runs them; then cross-builds the Windows
# program and runs its tests and the packed program under Wine. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh test fuzz
bash tools/check_format.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORV_TESTS=ON -DQUORV_WERROR=ON
cmake --build build -j "$jobs"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORV_SANITIZE=ON -DQUORV_TESTS=ON \
  -DQUORV_WERROR=ON
cmake --build build-asan -j "$jobs"

# A short run of every fuzz target, about five minutes in all (a longer run: see README.md);
# before the tests, so that the run closes on the tests' summary.
fuzz=0
bash tools/fuzz.sh 50 || fuzz=$?

ctest --test-dir build --output-on-failure -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

# ThreadSanitizer: the core's tests (the reads, a load's segments and searches run on threads of
# their own) and the window tests that run the real worker thread. Only the calls Qt's
# libraries make themselves are ignored (tests/tsan.supp says why).
tsan_start=$SECONDS
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORV_TSAN=ON -DQUORV_TESTS=ON \
  -DQUORV_WERROR=ON
cmake --build build-tsan -j "$jobs" --target tests/text/all tests/platform/all tests/follower/all \
  form_follow_load_test window_check
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp second_deadlock_stack=1"
for dir in text platform follower; do
  ctest --test-dir "build-tsan/tests/$dir" --output-on-failure -j "$jobs"
done
ctest --test-dir build-tsan/tests/windows --output-on-failure -j "$jobs" \
  -R '^(form_follow_load_test|window_check)$'
unset TSAN_OPTIONS
echo "ThreadSanitizer build and tests: $((SECONDS - tsan_start)) s"

# The Windows program: cross-built, packed into its zip, tested under Wine (the core tests, the
# window check and the zipped program on a virtual display).
windows_start=$SECONDS
bash tools/build-windows.sh
ctest --test-dir build-windows --output-on-failure -j "$jobs"
echo "Windows build and tests under Wine: $((SECONDS - windows_start)) s"
exit "$fuzz"
