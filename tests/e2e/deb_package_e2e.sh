#!/usr/bin/env bash
# The Debian package: CPack builds it from the build tree, with the
# dependencies a fresh machine needs; unpacked into a scratch root (as
# apt-get would put it under /), its quillet works as an installed copy.
build_dir=${QUILLET_BUILD_DIR:?QUILLET_BUILD_DIR must be set}
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed: the package is not built"; exit 77; }
command -v cpack >/dev/null || { echo "cpack is not installed: the package is not built"; exit 77; }
source "$(dirname "$0")/tmux_lib.sh"
source "$(dirname "$0")/installed_copy_lib.sh"
trap 'chmod -R u+w "$work_dir" 2>/dev/null; cleanup' EXIT

cpack --config "$build_dir/CPackConfig.cmake" -B "$work_dir/package" >"$work_dir/cpack.log" 2>&1 ||
    { cat "$work_dir/cpack.log"; fail "cpack"; }
deb=$(ls "$work_dir"/package/quillet_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no quillet_*.deb was made"
control=$(dpkg-deb -f "$deb")
for wanted in libncursesw6 hunspell-en-us libcairo2; do
    grep -q "^Depends:.*$wanted" <<<"$control" || fail "the package does not depend on $wanted: $control"
done
grep -q "^Recommends:.*cups-bsd" <<<"$control" || fail "the package does not recommend cups-bsd"
dpkg-deb -x "$deb" "$work_dir/root" || fail "dpkg-deb -x"
check_installed_copy "$work_dir/root/usr"
echo "deb package e2e passed"
