#!/usr/bin/env bash
# Builds everything and runs every test: the suites on Mesa's software renderer (with the
# Windows cross-build's smoke test under Wine among them), then the unit suites again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
source cmake/deps.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DVANTOREL_TESTS=ON \
    -DVANTOREL_WINDOWS_EXE="$PWD/build-windows/bin/vantorel.exe" >/dev/null
cmake --build build -j2
echo "== Windows cross-build"
cmake/build-windows.sh build build-windows
ctest --test-dir build -j2 --output-on-failure

echo "== unit suites under the sanitizers"
cmake -S . -B build-sanitize -G Ninja -DVANTOREL_TESTS=ON -DVANTOREL_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j2 --target unit_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize -L unit -j2 --output-on-failure
