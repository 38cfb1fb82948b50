#!/bin/sh
# Usage: lintian_manpages.sh CPACK LINTIAN BUILD_DIR WORKDIR
# Packs the build as a .deb and fails on any lintian tag about manual pages
# (a program without one, formatter warnings, a bad whatis line). Other tags
# belong to the packaging and are not this check's business.
set -eu
cpack=$1 lintian=$2 build=$3 work=$4

rm -rf "$work"
mkdir -p "$work"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/*.deb)
tags=$("$lintian" --tag-display-limit 0 "$deb" 2>/dev/null | grep -E 'manual-page|manpage|groff|whatis' || true)
if [ -n "$tags" ]; then
    echo "$tags"
    exit 1
fi
echo "no manual page tags in $(basename "$deb")"
