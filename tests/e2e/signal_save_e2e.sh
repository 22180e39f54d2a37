#!/usr/bin/env bash
# A real SIGTERM or SIGHUP sent to quillet with unsaved changes writes the
# document beside itself as NAME.SAV and ends with status 1; without
# changes nothing is written.
source "$(dirname "$0")/tmux_lib.sh"


for sig in TERM HUP; do
    rm -f "$work_dir"/NOTES.* "$work_dir"/QUILLET.SAV
    printf 'first line\r\n\x1a' > "$work_dir/NOTES.txt"
    start_quillet 80 25 NOTES
    wait_for "first line" || fail "the document did not open"
    send -l "new "
    wait_for "new t line" || fail "typing did not show"   # overtype mode
    pid=$(tmx list-panes -t main -F '#{pane_pid}')
    child=$(pgrep -P "$pid" -f quillet | head -n 1)
    [ -n "$child" ] || fail "no quillet process"
    kill -s "$sig" "$child"
    wait_for "EXIT-STATUS=1" || fail "quillet did not end with status 1 on SIG$sig"
    [ -f "$work_dir/NOTES.SAV" ] || fail "no NOTES.SAV after SIG$sig"
    head -c 20 "$work_dir/NOTES.SAV" | grep -q "new t line" || fail "NOTES.SAV lacks the change"
    [ "$(head -c 13 "$work_dir/NOTES.txt")" = "first line"$'\r\n\x1a' ] || fail "the document itself changed"
done

# No changes: nothing is written.
rm -f "$work_dir"/NOTES.SAV
start_quillet 80 25 NOTES
wait_for "first line" || fail "the document did not open"
pid=$(tmx list-panes -t main -F '#{pane_pid}')
child=$(pgrep -P "$pid" -f quillet | head -n 1)
kill -s TERM "$child"
wait_for "EXIT-STATUS=1" || fail "quillet did not end on SIGTERM"
[ ! -e "$work_dir/NOTES.SAV" ] || fail "a file was written without changes"
echo "signal save e2e passed"
