#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   1. the arithmetic tests under AddressSanitizer and UBSan,
#   2. the engine and job tests under ThreadSanitizer,
#   3. the whole suite in a normal build (GUI tests offscreen); its ctest
#      summary is the last line printed.
set -euo pipefail
cd "$(dirname "$0")"
. cmake/packages.sh
zv_install_missing "${ZV_BUILD_PACKAGES[@]}" "${ZV_TEST_PACKAGES[@]}"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== AddressSanitizer + UBSan: arithmetic"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTROVAR_GUI=OFF \
      -DZENTROVAR_CLI=OFF -DZENTROVAR_BENCH=OFF -DZENTROVAR_SANITIZE=address,undefined >/dev/null
cmake --build build-asan --parallel "$jobs" >/dev/null
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -L bignum --output-on-failure -j "$jobs"

echo "== ThreadSanitizer: engine and jobs"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTROVAR_GUI=OFF \
      -DZENTROVAR_CLI=OFF -DZENTROVAR_BENCH=OFF -DZENTROVAR_SANITIZE=thread >/dev/null
cmake --build build-tsan --parallel "$jobs" >/dev/null
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan -L engine --output-on-failure -j "$jobs"

echo "== All tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$jobs" >/dev/null
ctest --test-dir build --output-on-failure -j "$jobs"
