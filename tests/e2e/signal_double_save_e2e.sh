#!/usr/bin/env bash
# A second request to end, sent while the unsaved work of a large document
# is being written, used to end quillet at once and leave a truncated
# NAME.SAV. Further signals wait until the save is done: NAME.SAV is whole
# (or, had the save failed, absent), and no temporary file is left.
source "$(dirname "$0")/tmux_lib.sh"

quillet_pid() {
    local pid
    pid=$(tmx list-panes -t main -F '#{pane_pid}')
    pgrep -P "$pid" -f quillet | head -n 1
}

lines=170000
seq -f 'line %06g the quick brown fox jumps over the lazy dog again' 1 "$lines" |
    sed 's/$/\r/' > "$work_dir/original.txt"
printf '\x1a' >> "$work_dir/original.txt"
# What the save holds: the first line typed over, then the text as it was.
{ printf 'new '; tail -c +5 "$work_dir/original.txt"; } > "$work_dir/expected"
size=$(stat -c %s "$work_dir/expected")

# The save of 10 MB takes some milliseconds: these gaps land in it.
for gap in 0 0.001 0.002 0.003 0.005 0.008 0.02; do
    rm -f "$work_dir"/NOTES.* "$work_dir"/.NOTES.*
    cp "$work_dir/original.txt" "$work_dir/NOTES.txt"
    start_quillet 80 25 NOTES
    wait_for "line 000001" 30 || fail "the large document did not open"
    send -l "new "
    wait_for "new  000001" || fail "typing did not show"   # overtype mode
    child=$(quillet_pid)
    [ -n "$child" ] || fail "no quillet process"
    kill -s TERM "$child"
    [ "$gap" = 0 ] || sleep "$gap"
    kill -s TERM "$child" 2>/dev/null
    kill -s HUP "$child" 2>/dev/null
    wait_for "EXIT-STATUS=1" 30 || fail "quillet did not end with status 1"
    if [ -e "$work_dir/NOTES.SAV" ]; then
        # The document's bytes, then (with Remember on) the settings record.
        cmp -s -n "$size" "$work_dir/expected" "$work_dir/NOTES.SAV" ||
            fail "NOTES.SAV is not the whole document ($(stat -c %s "$work_dir/NOTES.SAV") of $size bytes) with a second signal after ${gap}s"
        screen_text | grep -qx "Unsaved work written to NOTES.SAV" || fail "no line saying where the work went"
    else
        screen_text | grep -q "^Unsaved work could not be written" ||
            fail "no NOTES.SAV and no word about it (second signal after ${gap}s)"
    fi
    ls -A "$work_dir" | grep -q '^\.NOTES' && fail "a temporary file was left behind"
done
echo "double signal save e2e passed"
