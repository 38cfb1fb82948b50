# Sourced by run.sh and test.sh: installs whatever of the build's Debian
# packages is missing, and says clearly where a step failed.
set -euo pipefail

fail() {
    echo "error: $*" >&2
    exit 1
}

# Packages for building, running (Qt's own texts in Russian, which the tests
# read too), the tests (offscreen Qt, PDF text, desktop entry, the manual
# page's formatter), benchmarks, the .deb (dpkg-shlibdeps) and its check (lintian).
# The board: libqrencode (its server is on Qt Network, in qt6-base-dev); the
# voice that calls the heats: Qt TextToSpeech through speech-dispatcher and
# espeak-ng, which has a Russian voice (Debian's CMake files of Qt
# TextToSpeech need qt6-declarative-dev's QmlIntegration, not depended on).
# The charts on screen and on paper: Qt Charts.
TARVELON_PACKAGES=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    poppler-utils desktop-file-utils groff-base
    fonts-dejavu-core
    dpkg-dev lintian
    libqrencode-dev
    qt6-speech-dev qt6-speech-speechd-plugin speech-dispatcher-espeak-ng espeak-ng-data
    qt6-declarative-dev
    qt6-charts-dev
)

# Only the tests need these: the board's browser test drives Debian's Chromium
# (never a downloaded browser).
TARVELON_TEST_PACKAGES=(
    chromium
)

install_missing() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q || fail "apt-get update failed"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" \
        || fail "could not install: ${missing[*]}"
}

# Builds build/sanitize with AddressSanitizer and UndefinedBehaviorSanitizer
# and sets the sanitizers' options for the tests run after it.
build_sanitizer_tree() {
    cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTARVELON_SANITIZE=ON -DTARVELON_BUILD_BENCH=OFF \
        || fail "configuring the sanitizer build failed"
    cmake --build build/sanitize -j"$(nproc)" || fail "the sanitizer build failed"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
}

# Node.js and npm for the board's browser test: Debian's, only where no node or
# npm is on the PATH (a Node installed otherwise brings its own npm, which
# Debian's npm package would fight).
install_node() {
    if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
        install_missing nodejs npm
    fi
}

# The npm packages of the board's browser test (playwright-core only: it
# downloads no browser) and of the pages' linters (tools/weblint), each
# installed again when its lock file changed since the last install.
install_npm_packages() {
    local dir
    for dir in tests/board/browser tools/weblint; do
        if [ -d "$dir/node_modules" ] && cmp -s "$dir/package-lock.json" "$dir/node_modules/.tarvelon-lock"; then
            continue
        fi
        (cd "$dir" && npm ci --no-audit --no-fund) || fail "npm ci in $dir failed"
        cp "$dir/package-lock.json" "$dir/node_modules/.tarvelon-lock"
    done
}
