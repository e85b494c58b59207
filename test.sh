#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   build/       Release build; all tests, the window tests under Xvfb
#   build-asan/  clang with AddressSanitizer and UndefinedBehaviorSanitizer; every test
#                that opens no window and does not play in real time for long, then each
#                fuzz target for a bounded time
#   build-tsan/  clang with ThreadSanitizer; only the player tests, which drive the real timer
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

orvek_install_packages
jobs=$(nproc)

echo "== Release build and tests"
orvek_configure build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

echo "== Sanitizer build and tests"
orvek_configure build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DORVEK_SANITIZE=ON -DORVEK_FUZZ=ON
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900 -LE "gui|realtime"

echo "== Thread sanitizer build and player tests"
orvek_configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DORVEK_TSAN=ON -DORVEK_BENCHMARKS=OFF
cmake --build build-tsan -j "$jobs" --target player_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 900 -L player

echo "== Fuzzing"
scripts/fuzz.sh build-asan
