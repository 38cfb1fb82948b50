#!/usr/bin/env bash
# Installs what is missing, builds and runs every test through ctest.
cd "$(dirname "$0")"
source tools/deps.sh
install_missing "${TARVELON_PACKAGES[@]}" "${TARVELON_TEST_PACKAGES[@]}"
install_node
install_npm_packages
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release || fail "configuring the build failed"
cmake --build build/test -j"$(nproc)" || fail "the build failed"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/test --output-on-failure -j"$(nproc)" --timeout 300 \
    || fail "tests failed"
