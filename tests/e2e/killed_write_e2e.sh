#!/usr/bin/env bash
# Write of a large document, with quillet killed (SIGKILL) at moments spread
# over the write: the document's file is always either the whole old text
# or the whole new one, and any temporary file a killed write leaves beside
# it (.big.txt.quillet-XXXXXX) is removed by the next Write.
source "$(dirname "$0")/tmux_lib.sh"

doc="$work_dir/big.txt"
old="$work_dir/old.copy"
new="$work_dir/new.copy"
# 8 MB of 62-byte lines.
line='abcdefghijklmnopqrstuvwxyz0123456789 ABCDEFGHIJKLMNOPQRSTUVW'
for ((i = 0; i < 130000; i++)); do printf '%s\r\n' "$line"; done > "$old"
cp "$old" "$doc"

quillet_pid() {
    local pane
    pane=$(tmx list-panes -t main -F '#{pane_pid}')
    pgrep -P "$pane" -f quillet | head -n 1
}

# Files in the folder besides the document and the two copies.
leftovers() {
    find "$work_dir" -mindepth 1 -maxdepth 1 ! -name big.txt ! -name old.copy ! -name new.copy | wc -l
}

# Starts quillet on the document, changes its first character and gives
# Write up to the name prompt.
start_write() {
    start_quillet 80 25 big.txt
    wait_for "abcdefghij" 30 || fail "the document did not open"
    send -l "X"
    wait_for "Xbcdefghij" || fail "typing did not show"
    send Escape
    wait_for "COMMAND:" || fail "no COMMAND menu"
    send -l "F"
    wait_for "FILE:" || fail "no FILE menu"
    send -l "W"
    wait_for "Write to File <big.txt>:" || fail "no Write prompt"
}

# Waits until the document's file holds the expected bytes.
wait_for_file() {
    local expected=$1 i
    for ((i = 0; i < 600; i++)); do
        cmp -s "$doc" "$expected" && return 0
        sleep 0.05
    done
    return 1
}

# One whole Write gives the new text (the settings trailer included).
start_write
started=$(date +%s%N)
send Enter
for ((i = 0; i < 600; i++)); do
    [ "$(head -c 1 "$doc")" = X ] && break
    sleep 0.01
done
[ "$(head -c 1 "$doc")" = X ] || fail "the first Write did not finish"
sleep 0.2
write_ms=$((($(date +%s%N) - started) / 1000000))
cp "$doc" "$new"
cmp -s "$old" "$new" && fail "the Write changed nothing"
stop_quillet

# The kills: spread over one and a half times the time a Write took, so
# that some land after it ends.
kills=30
left_behind=0
for ((k = 0; k < kills; k++)); do
    cp "$old" "$doc"
    start_write
    pid=$(quillet_pid)
    [ -n "$pid" ] || fail "no quillet process"
    delay_ms=$((k * 3 * write_ms / (2 * kills)))
    send Enter
    sleep "$(awk -v ms="$delay_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
    kill -KILL "$pid" 2>/dev/null
    for ((i = 0; i < 200 && $(kill -0 "$pid" 2>/dev/null && echo 1 || echo 0); i++)); do sleep 0.05; done
    kill -0 "$pid" 2>/dev/null && fail "quillet did not end on SIGKILL"
    if ! cmp -s "$doc" "$old" && ! cmp -s "$doc" "$new"; then
        fail "kill $k after ${delay_ms} ms left big.txt neither old nor new ($(stat -c %s "$doc") bytes)"
    fi
    if [ "$(leftovers)" -gt 0 ]; then
        left_behind=$((left_behind + 1))
        # The next Write of the document takes them away.
        start_write
        send Enter
        wait_for_file "$new" || fail "the Write after kill $k did not finish"
        sleep 0.1
        [ "$(leftovers)" -eq 0 ] || fail "the Write after kill $k left $(leftovers) files behind: $(ls -A "$work_dir")"
        stop_quillet
    fi
done
echo "killed write e2e passed ($kills kills over ${write_ms} ms writes, $left_behind left temporaries behind)"
