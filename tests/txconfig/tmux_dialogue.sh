#!/usr/bin/env bash
# txconfig in a real terminal (a tmux pane on a private server): keys are
# read without echo and typed digits echoed, the hex line is edited with
# the terminal's own line editing, the terminal settings come back
# afterwards, and Ctrl-C ends the program at once without touching TX.OVL.
# Usage: tmux_dialogue.sh <path to txconfig>
set -u
program=$1
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/txconfig-tmux-XXXXXX")
socket="txconfig-test-$$-$RANDOM"
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tmx kill-server >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

# The overlay: 14 bytes of other content, then the 55-byte block: colour
# display, colours 1 14 4 7 10, reserved BEEF, width 80, init 1B 45.
make_overlay() {
    printf 'OVERLAY-PREFIX\001\000\001\000\016\000\004\000\007\000\012\000\357\276\120\000\033\105' >"$1"
    head -c 37 /dev/zero >>"$1"
}
hex_of() { od -An -tx1 -v "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

screen_of() { tmx capture-pane -p -J -S - -t "$1"; }
fail() {
    echo "FAIL: $2"
    echo "----- screen of $1 -----"
    screen_of "$1"
    exit 1
}
# Waits until the screen has at least $3 lines matching the regex $2.
wait_lines() {
    local target=$1 pattern=$2 wanted=${3:-1} i
    for ((i = 0; i < 500; i++)); do
        [ "$(screen_of "$target" | grep -c -- "$pattern")" -ge "$wanted" ] && return 0
        sleep 0.02
    done
    fail "$target" "timed out waiting for '$pattern' ($wanted)"
}
expect_screen() {
    screen_of "$1" | grep -q -- "$2" || fail "$1" "screen lacks '$2'"
}

# Starts txconfig in <dir> in its own session; the shell around it reports
# the exit status and whether the terminal settings are as before.
start() {
    local name=$1 dir=$2
    cat >"$dir/run.sh" <<EOF
before=\$(stty -g)
PATH=/nonexistent "$program"
status=\$?
after=\$(stty -g)
if [ "\$before" = "\$after" ]; then echo "TERMINAL RESTORED"; else echo "TERMINAL CHANGED"; fi
echo "STATUS=\$status"
exec sleep 300
EOF
    tmx new-session -d -s "$name" -x 100 -y 50 -c "$dir" "bash --norc --noprofile $dir/run.sh" ||
        { echo "FAIL: cannot start tmux"; exit 1; }
}
finish() {
    wait_lines "$1" '^STATUS='
    expect_screen "$1" '^STATUS=0$'
    expect_screen "$1" '^TERMINAL RESTORED$'
}

# ---- a whole dialogue ----
mkdir "$work/full"
make_overlay "$work/full/TX.OVL"
start full "$work/full"
wait_lines full 'capability\.) '
tmx send-keys -t full n
wait_lines full '^Your choice:' 1
tmx send-keys -t full 2 Enter
wait_lines full '^Command line ='
tmx send-keys -t full 1 6 Enter
wait_lines full '^Your choice:' 2
tmx send-keys -t full Enter
wait_lines full '^Your choice:' 3
tmx send-keys -t full 2 Enter
wait_lines full '^Initialization string ='
tmx send-keys -t full -l '1b 4x'
tmx send-keys -t full BSpace
tmx send-keys -t full -l '0'
tmx send-keys -t full Enter
wait_lines full '^Your choice:' 4
tmx send-keys -t full Enter
finish full
# The answer key is not echoed, digits are; the edited line shows as typed.
expect_screen full 'capability\.) No$'
expect_screen full '^Your choice: 2$'
expect_screen full '^Command line = 16$'
expect_screen full '^2 - Command line =   White'
expect_screen full '^Initialization string = 1b 40$'
expect_screen full '^2 - Initialization string = 1B 40 $\|^2 - Initialization string = 1B 40$'
expect_screen full '^Update of TX.OVL complete\.$'
expect_screen full '^Exiting to DOS\.\.\.$'
want="4f 56 45 52 4c 41 59 2d 50 52 45 46 49 58 01 00 01 00 0f 00 04 00 07 00 0a 00 ef be 50 00 1b 40 $(printf '00 %.0s' $(seq 37) | sed 's/ $//')"
got=$(hex_of "$work/full/TX.OVL")
[ "$got" = "$want" ] || fail full "TX.OVL is $got, expected $want"

# ---- Ctrl-C at a key and in a hex line: the program ends, TX.OVL untouched ----
for where in key line; do
    mkdir "$work/$where"
    make_overlay "$work/$where/TX.OVL"
    before=$(hex_of "$work/$where/TX.OVL")
    start "$where" "$work/$where"
    wait_lines "$where" 'capability\.) '
    tmx send-keys -t "$where" n
    wait_lines "$where" '^Your choice:' 1
    tmx send-keys -t "$where" 2 Enter
    wait_lines "$where" '^Command line ='
    if [ "$where" = line ]; then
        tmx send-keys -t "$where" 1 6 Enter
        wait_lines "$where" '^Your choice:' 2
        tmx send-keys -t "$where" Enter
        wait_lines "$where" '^Your choice:' 3
        tmx send-keys -t "$where" 2 Enter
        wait_lines "$where" '^Initialization string ='
        tmx send-keys -t "$where" -l '1b'
    fi
    tmx send-keys -t "$where" C-c
    finish "$where"
    expect_screen "$where" '\^C'
    screen_of "$where" | grep -q 'Exiting to DOS' && fail "$where" "Ctrl-C went on to the end"
    [ "$(hex_of "$work/$where/TX.OVL")" = "$before" ] || fail "$where" "TX.OVL changed after Ctrl-C"
done

tmx kill-session -t full >/dev/null 2>&1
echo "PASS"
exit 0
