#!/usr/bin/env bash
# Builds the engine, the interface and their tests with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test again.
cd "$(dirname "$0")/.."
source tools/deps.sh
install_missing "${TARVELON_PACKAGES[@]}"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTARVELON_SANITIZE=ON -DTARVELON_BUILD_BENCH=OFF \
    || fail "configuring the sanitizer build failed"
cmake --build build/sanitize -j"$(nproc)" || fail "the sanitizer build failed"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/sanitize --output-on-failure -j"$(nproc)" --timeout 600 \
    || fail "tests failed under the sanitizers"
