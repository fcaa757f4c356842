#!/usr/bin/env bash
# Builds everything and runs every test: the suites on Mesa's software renderer (with the
# Windows cross-build's smoke test under Wine and the web build's checks in headless
# Chromium among them), then what runs there built again with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer: the unit suites, the show and the exporter on real input,
# and the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")"
source cmake/deps.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DVANTOREL_TESTS=ON -DVANTOREL_TOOLS=ON \
    -DVANTOREL_WINDOWS_EXE="$PWD/build-windows/bin/vantorel.exe" \
    -DVANTOREL_WINDOWS_LIVE_EXE="$PWD/build-windows/bin/vantorel-live.exe" \
    -DVANTOREL_WEB_DIR="$PWD/build-web/bin" >/dev/null
cmake --build build -j2
echo "== Windows cross-build"
cmake/build-windows.sh build build-windows
echo "== web build"
cmake/build-web.sh build build-web
ctest --test-dir build -j2 --output-on-failure

echo "== under the sanitizers"
# clang, because libFuzzer comes with it.
# The generators are the first build's; only what runs here is built.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVANTOREL_TESTS=ON -DVANTOREL_SANITIZE=ON -DVANTOREL_HOST_TOOLS_DIR="$PWD/build/bin" >/dev/null
cmake --build build-sanitize -j2 --target unit_tests show_size_fuzz export_args_fuzz \
    vantorel show_run_test vantorel-export export_test export_request_test
export UBSAN_OPTIONS=print_stacktrace=1
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-sanitize -L 'unit|fuzz' -j2 --output-on-failure
# The show and the exporter on real input. Mesa's driver is unloaded before the leak check
# and leaves allocations that no stack can be put to, so leaks are checked above only.
# Left out: the Escape test. Its key-press thread is alive when SDL forks a child to try a
# message box, and under the sanitizers that child was seen to hang there for good.
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-sanitize -j2 --output-on-failure \
    -R '^(ShowRun\.|Export\.(BadInput|FrameWrites))' -E '^ShowRun\.EscapeEnds'

