#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts Tarvelon.
cd "$(dirname "$0")"
source tools/deps.sh
install_missing "${TARVELON_PACKAGES[@]}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTARVELON_BUILD_BENCH=OFF \
    || fail "configuring the build failed"
cmake --build build/release -j"$(nproc)" || fail "the build failed"
exec build/release/app/tarvelon "$@"
