#!/bin/sh
# Checks the board's pages (board/pages) with the linters pinned in
# package-lock.json: eslint for the script, stylelint for the style sheet,
# html-validate for the HTML. Usage: lint.sh [NODE]; ./test.sh installs them.
set -u
node=${1:-node}
cd "$(dirname "$0")/../.." || exit 1
tools=tools/weblint
modules=$tools/node_modules
if [ ! -d "$modules/eslint" ] || [ ! -d "$modules/stylelint" ] || [ ! -d "$modules/html-validate" ]; then
    echo "error: the linters are missing: run \"npm ci\" in $tools (./test.sh does)" >&2
    exit 1
fi
status=0
"$node" "$modules/eslint/bin/eslint.js" --max-warnings 0 --config "$tools/eslint.config.js" board/pages || status=1
"$node" "$modules/stylelint/bin/stylelint.mjs" --max-warnings 0 --config "$tools/stylelint.config.mjs" \
    'board/pages/**/*.css' || status=1
"$node" "$modules/html-validate/bin/html-validate.mjs" --config "$tools/htmlvalidate.json" board/pages || status=1
exit $status
