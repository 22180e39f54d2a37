#!/usr/bin/env bash
# cmake --install puts the programs, their files and the man pages under a
# prefix; the installed quillet then finds its help pages with only that
# prefix's bin folder on PATH.
build_dir=${QUILLET_BUILD_DIR:?QUILLET_BUILD_DIR must be set}
prefix=$(mktemp -d /tmp/quillet-prefix-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null || { echo "FAIL: install"; exit 1; }
for f in bin/quillet bin/txconfig libexec/quillet/SPELL.EXE share/quillet/QL.OVL share/quillet/DICTNARY.SPL \
         share/man/man1/quillet.1 share/man/man1/txconfig.1; do
    [ -f "$prefix/$f" ] || { echo "FAIL: $f not installed"; exit 1; }
done

export QUILLET_BIN_DIR=$prefix/bin
source "$(dirname "$0")/tmux_lib.sh"
trap 'cleanup; rm -rf "$prefix"' EXIT
start_quillet 80 25
wait_for "Type ? for help" || fail "the installed quillet did not start"
send -l '?'
wait_for "HELP: " || fail "no HELP menu"
screen_text | grep -q "INDEX\|Index\|index" || fail "the help index did not show"
send Escape
wait_for "100%" || fail "help did not end"
echo "install e2e passed"
