#!/usr/bin/env bash
# Every signal whose default action would end quillet, sent with unsaved
# changes, writes the document beside itself as NAME.SAV, gives the terminal
# back (out of the alternate screen), says on standard error where the work
# went and ends with status 1; without changes nothing is written or said.
source "$(dirname "$0")/tmux_lib.sh"

quillet_pid() {
    local pid
    pid=$(tmx list-panes -t main -F '#{pane_pid}')
    pgrep -P "$pid" -f quillet | head -n 1
}

# SEGV, ABRT and TRAP sent from outside are requests like the others.
for sig in TERM HUP INT QUIT USR1 USR2 ALRM VTALRM PROF IO PWR XCPU STKFLT RTMIN RTMAX SEGV ABRT TRAP; do
    rm -f "$work_dir"/NOTES.* "$work_dir"/.NOTES.* "$work_dir"/QUILLET.SAV
    printf 'first line\r\n\x1a' > "$work_dir/NOTES.txt"
    start_quillet 80 25 NOTES
    wait_for "first line" || fail "the document did not open"
    send -l "new "
    wait_for "new t line" || fail "typing did not show"   # overtype mode
    child=$(quillet_pid)
    [ -n "$child" ] || fail "no quillet process"
    kill -s "$sig" "$child"
    wait_for "EXIT-STATUS=1" || fail "quillet did not end with status 1 on SIG$sig"
    [ -f "$work_dir/NOTES.SAV" ] || fail "no NOTES.SAV after SIG$sig"
    head -c 20 "$work_dir/NOTES.SAV" | grep -q "new t line" || fail "NOTES.SAV lacks the change"
    [ "$(head -c 13 "$work_dir/NOTES.txt")" = "first line"$'\r\n\x1a' ] || fail "the document itself changed"
    screen_text | grep -qx "Unsaved work written to NOTES.SAV" ||
        fail "no line on standard error saying where the work went after SIG$sig"
    [ "$(tmx display-message -p -t main '#{alternate_on}')" = "0" ] ||
        fail "the terminal was left in the alternate screen after SIG$sig"
    ls -A "$work_dir" | grep -q '^\.NOTES' && fail "a temporary file was left behind after SIG$sig"
done

# A real fault: the terminal is given back, the work saved from the signal
# handler, and then the program ends as the fault would end it. A library
# preloaded into quillet makes a thread of its own fault on request.
cc=$(command -v cc || command -v gcc || true)
if [ -n "$cc" ]; then
    cat > "$work_dir/fault.c" <<'C'
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>
static void* fault_on_request(void* path) {
    while (access((const char*)path, F_OK) != 0) usleep(10000);
    *(volatile int*)0 = 0;
    return 0;
}
__attribute__((constructor)) static void start(void) {
    const char* path = getenv("FAULT_FILE");
    pthread_t t;
    if (path) pthread_create(&t, 0, fault_on_request, (void*)path);
}
C
    "$cc" -shared -fPIC -pthread -o "$work_dir/fault.so" "$work_dir/fault.c" || fail "cannot build the fault library"
    rm -f "$work_dir"/NOTES.* "$work_dir/fault-now"
    printf 'first line\r\n\x1a' > "$work_dir/NOTES.txt"
    start_session 80 25 "cd '$work_dir' && FAULT_FILE='$work_dir/fault-now' \
        LD_PRELOAD='$work_dir/fault.so' ASAN_OPTIONS=verify_asan_link_order=0 PATH='$bin_dir':/usr/bin:/bin \
        TERM=xterm-256color '$bin_dir/quillet'" NOTES
    wait_for "first line" || fail "the document did not open"
    send -l "new "
    wait_for "new t line" || fail "typing did not show"
    touch "$work_dir/fault-now"
    wait_for "EXIT-STATUS=139" || fail "quillet did not end as SIGSEGV ends a program"
    head -c 20 "$work_dir/NOTES.SAV" 2>/dev/null | grep -q "new t line" || fail "no NOTES.SAV after a fault"
    screen_text | grep -qx "Unsaved work written to NOTES.SAV" || fail "no line saying where the work went after a fault"
    [ "$(tmx display-message -p -t main '#{alternate_on}')" = "0" ] || fail "the terminal was left in the alternate screen after a fault"
else
    echo "no C compiler: a real fault is not tried"
fi

# No changes: nothing is written, nothing said.
rm -f "$work_dir"/NOTES.SAV
start_quillet 80 25 NOTES
wait_for "first line" || fail "the document did not open"
kill -s TERM "$(quillet_pid)"
wait_for "EXIT-STATUS=1" || fail "quillet did not end on SIGTERM"
[ ! -e "$work_dir/NOTES.SAV" ] || fail "a file was written without changes"
screen_text | grep -q "Unsaved work" && fail "a line about unsaved work without changes"
echo "signal save e2e passed"
