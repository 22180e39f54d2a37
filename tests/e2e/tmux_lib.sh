# Helpers for end-to-end tests that drive the built quillet in a real
# terminal (tmux). Sourced by the test scripts. Every test uses a private
# tmux server socket, so tests can run in parallel.
set -u

command -v tmux >/dev/null 2>&1 || { echo "tmux not installed"; exit 77; }

bin_dir=${QUILLET_BIN_DIR:?QUILLET_BIN_DIR must be set}
socket_base="quillet-e2e-$$-$RANDOM"
socket_count=0
socket="$socket_base-0"
# The folder's name carries the test's process id, so that a later test can
# tell a folder whose test was killed (a timeout) from one in use.
work_dir=$(mktemp -d "/tmp/quillet-e2e-$$-XXXXXX")

tmx() { tmux -L "$socket" -f /dev/null "$@"; }

stop_quillet() { tmx kill-server >/dev/null 2>&1 || true; }

# Stops what still runs in a work folder (this test's unless named) once
# its terminal is gone. A sanitizer build can hang in its exit-time leak
# check after the terminal went away under it; left running, it would take
# the machine's time from the tests after this one.
stop_leftovers() {
    local work_dir=${1:-$work_dir}
    local p waited
    for waited in 1 2 3 4 5 6 7 8 9 10 0; do
        local left=()
        # One find for the whole scan, run from / so that it is never in
        # the work folder itself: a readlink for each process would be a
        # process of its own, in the work folder when the script is, and
        # on a loaded machine the scan would take minutes.
        while read -r p; do
            [ "${p#/proc/}" = "$$" ] || left+=("${p#/proc/}")
        done < <(cd / && find /proc -mindepth 2 -maxdepth 2 -name cwd \( -lname "$work_dir" -o -lname "$work_dir/*" \) \
            -printf '%h\n' 2>/dev/null)
        ((${#left[@]} == 0)) && return
        if ((waited == 0)); then
            kill -9 "${left[@]}" 2>/dev/null
            return
        fi
        sleep 0.2
    done
}

cleanup() {
    stop_quillet
    stop_leftovers
    rm -rf "$work_dir"
}
trap cleanup EXIT
# A test stopped from outside (ctest's time limit sends a signal) cleans up
# as one that ends.
trap 'exit 143' TERM INT HUP

# The folders of tests that were killed before they could clean up: what
# runs there is stopped and the folder goes.
sweep_killed_tests() {
    local d owner
    for d in /tmp/quillet-e2e-*-*; do
        [ -d "$d" ] && [ "$d" != "$work_dir" ] || continue
        owner=${d#/tmp/quillet-e2e-}
        owner=${owner%%-*}
        [[ $owner =~ ^[0-9]+$ ]] || continue
        kill -0 "$owner" 2>/dev/null && continue
        stop_leftovers "$d"
        rm -rf "$d"
    done
}
sweep_killed_tests

# start_session COLUMNS ROWS COMMAND [ARGS...]: runs the shell command
# COMMAND, with ARGS quoted after it, in a new tmux session; the pane stays
# after it ends and shows EXIT-STATUS=N.
start_session() {
    local cols=$1 rows=$2 cmd=$3; shift 3
    # Each start gets a server of its own: a server that is still shutting
    # down must not swallow the next session.
    stop_quillet
    socket_count=$((socket_count + 1))
    socket="$socket_base-$socket_count"
    local a
    for a in "$@"; do cmd+=" '$a'"; done
    tmx new-session -d -s main -x "$cols" -y "$rows" "$cmd; echo EXIT-STATUS=\$?; sleep 30" ||
        { echo "tmux could not start a session"; exit 1; }
    tmx set-option -t main remain-on-exit on >/dev/null 2>&1 || true
}

# start_quillet COLUMNS ROWS [ARGS...]: starts quillet in the work folder.
start_quillet() {
    local cols=$1 rows=$2; shift 2
    start_session "$cols" "$rows" "cd '$work_dir' && PATH='$bin_dir':/usr/bin:/bin TERM=xterm-256color '$bin_dir/quillet'" "$@"
}

screen_text() { tmx capture-pane -p -t main; }

# wait_for_file PATH: waits up to 10 s until PATH exists and is not empty.
wait_for_file() {
    local i
    for ((i = 0; i < 200; i++)); do
        [ -s "$1" ] && return 0
        sleep 0.05
    done
    return 1
}

# wait_for TEXT [SECONDS]: waits until the pane shows TEXT.
wait_for() {
    local text=$1 limit=${2:-10} i
    for ((i = 0; i < limit * 20; i++)); do
        if screen_text | grep -qF -- "$text"; then return 0; fi
        sleep 0.05
    done
    echo "timed out waiting for: $text"
    echo "---- screen ----"; screen_text; echo "----------------"
    return 1
}

send() { tmx send-keys -t main "$@"; }

fail() { echo "FAIL: $*"; echo "---- screen ----"; screen_text; exit 1; }
