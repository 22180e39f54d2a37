# Shared set-up for scripts/run and scripts/test: makes sure the Debian
# packages the build needs are installed, then configures and builds.
# Sourced, not run.

quillet_packages=(cmake ninja-build g++ clang pkg-config libncurses-dev libgtest-dev libgmock-dev
                  libbenchmark-dev libhunspell-dev hunspell-en-us libutf8proc-dev tmux valgrind
                  cups cups-bsd libcairo2-dev fonts-dejavu-core poppler-utils)

quillet_install_packages() {
    local missing=()
    local p
    for p in "${quillet_packages[@]}"; do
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
