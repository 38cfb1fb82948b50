#!/usr/bin/env bash
# Runs every test of the sanitizer build three times over, three at a time,
# beside a search that keeps both cores busy: the load a shared CI machine may
# be under. A test that waits on the clock instead of on a state fails here.
# Ends with ctest's status; takes some tens of minutes on two cores. Arguments go
# to ctest, e.g. -R runcommand for one executable.
cd "$(dirname "$0")/.."
source tools/deps.sh
install_missing "${TARVELON_PACKAGES[@]}"
build_sanitizer_tree

# The load: a search that would take days, bounded all the same, ended with the tests.
timeout 3h build/sanitize/cli/tarvelon-cli 40 8 40 1000000000 --threads 2 >/dev/null 2>&1 &
load=$!
# deps.sh sets errexit: the ended search's status must not become the script's.
trap 'kill "$load" 2>/dev/null || true; wait "$load" 2>/dev/null || true' EXIT

status=0
QT_QPA_PLATFORM=offscreen ctest --test-dir build/sanitize --output-on-failure -j3 --repeat until-fail:3 --timeout 900 "$@" \
    || status=$?
exit "$status"
