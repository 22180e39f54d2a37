#!/usr/bin/env bash
# Quillet, vim and nano side by side in tmux: open/write/quit times and peak
# memory, CPU per key at the end of a document, Change All, bytes sent to
# the terminal, printing to a file. Prints one table with the ratios
# quillet/vim and quillet/nano and writes it as CSV.
#
#   bench/compare_editors.sh                     # everything (about 10 minutes)
#   bench/compare_editors.sh --only bytes        # one case
#   bench/compare_editors.sh --sizes 1,10 --csv bench/results/before.csv
#   bench/compare_editors.sh --help              # every option
#
# Builds nothing: quillet is taken from $QUILLET_BIN_DIR (default: build/bin
# of this checkout). The comparison editors and the measuring tools are
# installed here when missing, never by scripts/test.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Command that must exist, and the Debian package that brings it.
tools=(
  "vim vim"
  "nano nano"
  "tmux tmux"
  "hyperfine hyperfine"
  "/usr/bin/time time"
  "python3 python3"
)

missing=()
for entry in "${tools[@]}"; do
  read -r command package <<<"$entry"
  command -v "$command" >/dev/null 2>&1 || missing+=("$package")
done

if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "compare_editors: missing ${missing[*]}; install them first, as root:" >&2
    echo "    apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "compare_editors: installing ${missing[*]}" >&2
  if ! apt-get install -y "${missing[@]}" >/dev/null; then
    # A fresh machine may have no package lists yet.
    apt-get update >/dev/null
    apt-get install -y "${missing[@]}" >/dev/null
  fi
fi

exec python3 "$here/compare_editors.py" "$@"
