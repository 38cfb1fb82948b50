#!/usr/bin/env bash
# Builds the engine, the interface and their tests with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test again.
cd "$(dirname "$0")/.."
source tools/deps.sh
install_missing "${TARVELON_PACKAGES[@]}"
build_sanitizer_tree
QT_QPA_PLATFORM=offscreen ctest --test-dir build/sanitize --output-on-failure -j"$(nproc)" --timeout 600 \
    || fail "tests failed under the sanitizers"
