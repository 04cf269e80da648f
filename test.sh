#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   1. the whole suite under AddressSanitizer and UBSan (leak checks on),
#   2. the threaded code (engine, jobs, output path, thread layer, console, cluster flow, command
#      line) under ThreadSanitizer; the window's tests stay out, since Qt's
#      own threads are not instrumented,
#   3. the whole suite in a normal build (GUI tests offscreen), the cluster
#      front end under mpirun on this machine too; its ctest summary ends the
#      output.
set -euo pipefail
cd "$(dirname "$0")"
. cmake/packages.sh
zv_install_missing "${ZV_BUILD_PACKAGES[@]}" "${ZV_TEST_PACKAGES[@]}"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# A test without a time limit of its own gets this one: no test that hangs
# can hold the run for longer.
timeout=300

echo "== AddressSanitizer + UBSan: all tests"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTROVAR_BENCH=OFF \
      -DZENTROVAR_SANITIZE=address,undefined >/dev/null
cmake --build build-asan --parallel "$jobs" >/dev/null
# The cluster tests (label mpi) run apart without leak checks: the MPI
# library's own allocations at exit are reported as leaks in every rank.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -LE mpi --output-on-failure --timeout "$timeout" -j "$jobs"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -L mpi --output-on-failure --timeout "$timeout" -j "$jobs"

echo "== ThreadSanitizer: engine, jobs, output path, thread layer, console, command line, stress test, cluster flow"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTROVAR_GUI=OFF \
      -DZENTROVAR_BENCH=OFF -DZENTROVAR_SANITIZE=thread >/dev/null
# Only the programs of those areas (tests/CMakeLists.txt names them).
cmake --build build-tsan --parallel "$jobs" --target thread_tests >/dev/null
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan -L 'engine|jobs|output|console|cli|cluster|stress' --output-on-failure --timeout "$timeout" -j "$jobs"

echo "== All tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$jobs" >/dev/null
ctest --test-dir build --output-on-failure --timeout "$timeout" -j "$jobs"
