#!/usr/bin/env bash
# cmake --install puts the programs, their files and the man pages under a
# prefix laid out as Linux programs are; the installed copy works from any
# folder, by full path and through a symlink, and keeps a user's settings
# and words in the user's own folders.
build_dir=${QUILLET_BUILD_DIR:?QUILLET_BUILD_DIR must be set}
source "$(dirname "$0")/tmux_lib.sh"
source "$(dirname "$0")/installed_copy_lib.sh"
prefix=$work_dir/prefix
trap 'chmod -R u+w "$work_dir" 2>/dev/null; cleanup' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null || fail "install"
check_installed_copy "$prefix"
echo "install e2e passed"
