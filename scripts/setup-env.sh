# Shared set-up for scripts/run and scripts/test: makes sure the Debian
# packages each needs are installed, then configures and builds. Sourced,
# not run.

# What building and running Quillet needs: the compiler and build tools,
# the libraries the programs link (ncurses, Hunspell, utf8proc, cairo and
# fontconfig for PDF output) with the font and the en_US dictionary they
# use, and the lp client that Print hands a queue's output to.
quillet_run_packages=(cmake ninja-build g++ pkg-config libncurses-dev libhunspell-dev hunspell-en-us
                      libutf8proc-dev libcairo2-dev fonts-dejavu-core cups-bsd)
# What the tests need besides: the test and benchmark libraries, valgrind,
# clang for the fuzz targets, tmux for the end-to-end tests, the CUPS daemon
# for the printing test, poppler-utils to read printed PDFs back, and
# dpkg-dev for the package's dependencies.
quillet_test_packages=(libgtest-dev libgmock-dev libbenchmark-dev valgrind clang tmux cups poppler-utils
                       dpkg-dev)

# quillet_install_packages PACKAGE...: installs those that are missing
# (as root), or says how to.
quillet_install_packages() {
    local missing=()
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null || {
            echo "apt-get install failed" >&2; return 1; }
    else
        echo "Quillet needs these Debian packages. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        return 1
    fi
}

# quillet_build DIR [cmake options...]
quillet_build() {
    local dir=$1; shift
    cmake -S "$quillet_root" -B "$quillet_root/$dir" -G Ninja "$@" >/dev/null &&
        cmake --build "$quillet_root/$dir" -j "$(nproc)"
}

quillet_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
