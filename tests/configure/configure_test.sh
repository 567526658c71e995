#!/usr/bin/env bash
# `cmake -S . -B build` where GoogleTest and Google Benchmark cannot be found:
# configuring still succeeds, with the tests and the benchmarks off, and says so.
# Usage: configure_test.sh CMAKE SOURCE_DIR
set -u
cmake=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$cmake" -S "$source" -B "$work/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/log" 2>&1 || { cat "$work/log"; fail "configuring failed"; }
grep -q "GoogleTest not found: the tests are off" "$work/log" || fail "no word that the tests are off"
grep -q "Google Benchmark not found: the benchmarks are off" "$work/log" || fail "no word that the benchmarks are off"
[ ! -e "$work/build/tests" ] || fail "the tests were configured all the same"
[ ! -e "$work/build/bench" ] || fail "the benchmarks were configured all the same"
grep -q '^PIXELMOOR_TESTS:BOOL=ON' "$work/build/CMakeCache.txt" || fail "the tests option itself was changed"
echo "PASS: configures without GoogleTest and Google Benchmark, tests and benchmarks off"
