#!/usr/bin/env bash
# Where unsaved work goes when the document's folder cannot take it: with
# the document's and the working folders read-only, into $HOME; with $HOME
# read-only too, into a private folder in /tmp; with the document's folder
# full, into the working folder, leaving no part of a file on the full one.
# Each time the line on standard error says where.
#
# Permission bits do not stop root, so as root the program runs as nobody
# (from copies in a folder nobody can reach).
source "$(dirname "$0")/tmux_lib.sh"

quillet_pid() {
    local pid
    pid=$(tmx list-panes -t main -F '#{pane_pid}')
    pgrep -P "$pid" -f quillet | head -n 1
}

# Read-only folders must not stop the clean-up of a user who is not root.
trap 'umount "$work_dir/full" 2>/dev/null; chmod -R u+w "$work_dir" 2>/dev/null; cleanup' EXIT
chmod 755 "$work_dir"
mkdir -p "$work_dir/bin" "$work_dir/docs" "$work_dir/cwd" "$work_dir/home"
cp "$bin_dir/quillet" "$bin_dir/QL.OVL" "$work_dir/bin/"
chmod 755 "$work_dir/bin" "$work_dir/bin/quillet"
chmod 644 "$work_dir/bin/QL.OVL"
as_user=""
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "no setpriv to run as nobody"; exit 77; }
    as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
    chown nobody: "$work_dir/docs" "$work_dir/cwd" "$work_dir/home"
fi

# start_in FOLDER HOME [ARGS...]: quillet with FOLDER as its working folder.
start_in() {
    local folder=$1 home=$2; shift 2
    start_session 80 25 \
        "cd '$folder' && $as_user env HOME='$home' PATH='$work_dir/bin':/usr/bin:/bin TERM=xterm-256color '$work_dir/bin/quillet'" "$@"
}

# edit_and_end DOCUMENT: opens it, types over its start, sends SIGTERM.
edit_and_end() {
    wait_for "first line" || fail "the document did not open"
    send -l "new "
    wait_for "new t line" || fail "typing did not show"
    kill -s TERM "$(quillet_pid)"
    wait_for "EXIT-STATUS=1" || fail "quillet did not end with status 1"
}

printf 'first line\r\n\x1a' > "$work_dir/docs/NOTES.txt"
chmod 644 "$work_dir/docs/NOTES.txt"
chmod 555 "$work_dir/docs" "$work_dir/cwd"

# The document's and the working folders read-only: $HOME.
start_in "$work_dir/cwd" "$work_dir/home" "$work_dir/docs/NOTES.txt"
edit_and_end
head -c 20 "$work_dir/home/NOTES.SAV" 2>/dev/null | grep -q "new t line" || fail "the work did not go to \$HOME"
screen_text | grep -qxF "Unsaved work written to $work_dir/home/NOTES.SAV" || fail "the line does not say \$HOME"
ls -A "$work_dir/docs" "$work_dir/cwd" | grep -q 'SAV' && fail "something was left in a read-only folder"

# $HOME read-only too: a private folder in /tmp.
chmod 555 "$work_dir/home"
rm -f "$work_dir/home/NOTES.SAV" 2>/dev/null
start_in "$work_dir/cwd" "$work_dir/home" "$work_dir/docs/NOTES.txt"
edit_and_end
where=$(screen_text | sed -n 's/^Unsaved work written to //p')
[[ "$where" == /tmp/quillet-*/NOTES.SAV ]] || fail "the work did not go to a folder in /tmp: '$where'"
head -c 20 "$where" | grep -q "new t line" || fail "$where lacks the change"
[ "$(stat -c %a "$(dirname "$where")")" = 700 ] || fail "the folder in /tmp is not private"
rm -rf "$(dirname "$where")"

# A full document folder: the working folder, and nothing on the full one.
if [ "$(id -u)" -eq 0 ] && mkdir -p "$work_dir/full" && mount -t tmpfs -o size=512k tmpfs "$work_dir/full" 2>/dev/null; then
    chmod 777 "$work_dir/cwd"
    # A document that fills two thirds of it: its save does not fit.
    { printf 'first line\r\n'; seq -f 'line %06g of the document that fills the disk' 1 7000 | sed 's/$/\r/'
      printf '\x1a'; } > "$work_dir/full/BIG.txt"
    chmod 777 "$work_dir/full"
    chmod 644 "$work_dir/full/BIG.txt"
    start_in "$work_dir/cwd" "$work_dir/home" "$work_dir/full/BIG.txt"
    edit_and_end
    screen_text | grep -qx "Unsaved work written to BIG.SAV" || fail "the work did not go to the working folder"
    cmp -s -n "$(stat -c %s "$work_dir/full/BIG.txt")" <({ printf 'new '; tail -c +5 "$work_dir/full/BIG.txt"; }) \
        "$work_dir/cwd/BIG.SAV" || fail "BIG.SAV is not the whole document"
    [ -z "$(ls -A "$work_dir/full" | grep -v '^BIG.txt$')" ] || fail "a part of a file was left on the full disk: $(ls -A "$work_dir/full")"
    umount "$work_dir/full"
else
    echo "cannot mount a small file system: the full disk is not tried"
fi
echo "save places e2e passed"
