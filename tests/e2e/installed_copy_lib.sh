# Checks an installed copy of Quillet (a cmake --install prefix, or the
# /usr of an unpacked package) as a user meets it: the command line, the
# installed layout, and the programs started from another folder by full
# path and through a symlink with PATH=/usr/bin:/bin, finding their files
# from their own location; Setup Write and Add_to_Dictionary by a user who
# cannot write the installation, whose files land in the XDG folders.
# Sourced after tmux_lib.sh: check_installed_copy PREFIX.
#
# Permission bits do not stop root, so as root the programs run as nobody.

# start_installed PROGRAM FOLDER [ARGS...]: the program as the test's user,
# in FOLDER, with $installed_home as HOME and no XDG variables.
start_installed() {
    local program=$1 folder=$2; shift 2
    start_session 80 25 "cd '$folder' && $as_user env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME='$installed_home' \
PATH=/usr/bin:/bin TERM=xterm-256color '$program'" "$@"
}

check_command_line() {
    local quillet=$1 txconfig=$2 out status
    out=$("$quillet" --version) || fail "quillet --version failed"
    [ "$out" = "Quillet 1.09" ] || fail "quillet --version said '$out'"
    [ "$("$quillet" -V)" = "Quillet 1.09" ] || fail "quillet -V"
    out=$("$quillet" --help) || fail "quillet --help failed"
    grep -qF "quillet [FILE]" <<<"$out" || fail "no usage in --help: $out"
    grep -qF ".config/quillet" <<<"$out" || fail "--help does not say where the files live"
    out=$("$quillet" -x 2>&1 >/dev/null); status=$?
    [ "$status" = 2 ] || fail "an unknown option gave status $status"
    grep -qF "Usage: quillet" <<<"$out" || fail "no usage line for an unknown option: $out"
    out=$("$quillet" </dev/null 2>&1 >/dev/null); status=$?
    [ "$status" = 1 ] && [ "$out" = "quillet: not a terminal" ] || fail "without a terminal: status $status, '$out'"
    out=$("$txconfig" --version) || fail "txconfig --version failed"
    grep -qF "1.09" <<<"$out" || fail "txconfig --version said '$out'"
    "$txconfig" --help | grep -qF "Usage: txconfig" || fail "no usage in txconfig --help"
    "$txconfig" --bad 2>/dev/null; status=$?
    [ "$status" = 2 ] || fail "txconfig with an unknown option gave status $status"
}

check_installed_copy() {
    local prefix=$1 f
    for f in bin/quillet bin/txconfig libexec/quillet/SPELL.EXE share/quillet/QL.OVL share/quillet/DICTNARY.SPL \
             share/man/man1/quillet.1 share/man/man1/txconfig.1; do
        [ -f "$prefix/$f" ] || fail "$f not installed"
    done
    check_command_line "$prefix/bin/quillet" "$prefix/bin/txconfig"

    # The installation as a system's: nobody but root writes it.
    chmod -R a-w "$prefix/share/quillet"
    chmod 755 "$work_dir"
    installed_home=$work_dir/home
    local other=$work_dir/elsewhere links=$work_dir/links
    mkdir -p "$installed_home" "$other" "$links"
    ln -s "$prefix/bin/quillet" "$links/q"
    as_user=""
    if [ "$(id -u)" -eq 0 ]; then
        command -v setpriv >/dev/null || { echo "no setpriv to run as nobody"; exit 77; }
        as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
        chown nobody: "$installed_home" "$other"
        local d=$prefix
        while [ "$d" != / ]; do chmod o+rx "$d" 2>/dev/null; d=$(dirname "$d"); done
    fi

    # By full path from another folder: the help pages are found.
    start_installed "$prefix/bin/quillet" "$other"
    wait_for "Type ? for help" || fail "the installed quillet did not start"
    send -l '?'
    wait_for "HELP: " || fail "no HELP menu by full path"
    screen_text | grep -qi "index" || fail "the help index did not show"
    send Escape
    wait_for "100%" || fail "help did not end"

    # Setup Write: the installed QL.OVL cannot be written, the user's copy is.
    send Escape
    wait_for "COMMAND:" || fail "no COMMAND menu"
    send -l "A"
    wait_for "APPEAR:" || fail "no APPEAR menu"
    send -l "S"
    wait_for "SETUP:" || fail "no SETUP menu"
    send -l "W"
    wait_for_file "$installed_home/.config/quillet/QL.OVL" || fail "Setup Write made no ~/.config/quillet/QL.OVL"
    [ "$(stat -c %a "$installed_home/.config/quillet")" = 700 ] || fail "~/.config/quillet is not private"
    [ "$(stat -c %s "$installed_home/.config/quillet/QL.OVL")" = "$(stat -c %s "$prefix/share/quillet/QL.OVL")" ] ||
        fail "the user's QL.OVL lacks the help pages"
    screen_text | grep -qF "unable to save" && fail "Setup Write failed"

    # Through a symlink: the user's copy and its help pages are found.
    start_installed "$links/q" "$other" letter.txt
    wait_for "New File" || fail "quillet through a symlink did not start"
    send -l "The lazzy dog."
    wait_for "lazzy dog." || fail "typing is not shown"
    send Escape
    wait_for "COMMAND:" || fail "no COMMAND menu"
    send -l '?'
    wait_for "HELP: " || fail "no help through a symlink"
    send Escape

    # File Spelling: SPELL.EXE in libexec/quillet, the dictionary in
    # share/quillet, quillet again in bin; the added word goes to the
    # user's folder for words.
    send Escape
    wait_for "COMMAND:" || fail "no COMMAND menu before Spelling"
    send -l "F"
    wait_for "FILE:" || fail "no FILE menu"
    send -l "S"
    wait_for "Check spelling of File <letter.txt>:" || fail "no Spelling prompt"
    send Enter
    wait_for "SPELL: Ignore Change Add_to_Dictionary ExitSpell" 20 || fail "no correction mode after the installed checker"
    send -l "A"
    wait_for_file "$installed_home/.local/share/quillet/ADDDICT.SPL" ||
        fail "Add_to_Dictionary wrote no ~/.local/share/quillet/ADDDICT.SPL"
    grep -q "lazzy" "$installed_home/.local/share/quillet/ADDDICT.SPL" || fail "the added word is not in ADDDICT.SPL"
    screen_text | grep -qF "Cannot open dictionary addition file" && fail "the additions file could not be made"
    stop_quillet
}
