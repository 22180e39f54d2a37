#!/usr/bin/env bash
# Printing through the system print spooler: a private cupsd on a loopback
# port, `lp`, `lpstat` and `lpoptions` pointed at it with CUPS_SERVER, and
# quillet in tmux.
# - PRN: is the default queue, a raw one (its make and model "Local Raw
#   Printer"): quillet prints a long document there while the user types;
#   the file the queue writes must hold exactly the spool file's bytes,
#   each LF as CR LF.
# - CUPS:quillet-pdf is a queue with a driver: it must get a PDF of the
#   pages, which its filter passes on unchanged to the file it writes.
# - CUPS:nosuch does not exist: lp's own message shows on the message row
#   without a key being pressed.
source "$(dirname "$0")/tmux_lib.sh"

cupsd_bin=$(command -v cupsd || echo /usr/sbin/cupsd)
[ -x "$cupsd_bin" ] || { echo "cupsd not installed (Debian packages cups, cups-bsd)"; exit 77; }
for tool in lp lpadmin lpstat lpoptions pdfinfo pdftotext; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool not installed (Debian packages cups-client, poppler-utils)"; exit 77; }
done
[ -x /usr/lib/cups/filter/gziptoany ] || { echo "CUPS filter gziptoany missing (Debian package cups-core-drivers)"; exit 77; }
[ "$(id -u)" -eq 0 ] || { echo "a private cupsd needs root here"; exit 77; }

# The spooler's folder lives apart from the work folder: cupsd's filters
# run as the unprivileged lp user and must reach the spooled files.
cups_dir=$(mktemp -d /tmp/quillet-cups-XXXXXX)
chmod 755 "$cups_dir"
mkdir -p "$cups_dir"/{spool,cache,state,log,tmp}
cupsd_pid=

stop_cupsd() {
    if [ -n "$cupsd_pid" ]; then
        kill "$cupsd_pid" 2>/dev/null
        for ((i = 0; i < 100; i++)); do kill -0 "$cupsd_pid" 2>/dev/null || break; sleep 0.05; done
        kill -9 "$cupsd_pid" 2>/dev/null
        wait "$cupsd_pid" 2>/dev/null
        cupsd_pid=
    fi
}
trap 'stop_cupsd; cleanup; rm -rf "$cups_dir"' EXIT

cat > "$cups_dir/cups-files.conf" <<EOF
ServerRoot $cups_dir
RequestRoot $cups_dir/spool
TempDir $cups_dir/tmp
CacheDir $cups_dir/cache
StateDir $cups_dir/state
AccessLog $cups_dir/log/access_log
ErrorLog $cups_dir/log/error_log
PageLog $cups_dir/log/page_log
Printcap $cups_dir/printcap
FileDevice Yes
SystemGroup root
EOF

# A raw queue whose only filter copies the job unchanged: a queue without
# a driver and a file device writes nothing at all in CUPS 2.4 (it runs no
# process). CUPS shows the NickName as the queue's make and model, and
# "Local Raw Printer" is what tells quillet that the queue is raw.
cat > "$cups_dir/pass-through.ppd" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PASSTHRU.PPD"
*Manufacturer: "Quillet tests"
*Product: "(Local Raw Printer)"
*ModelName: "Local Raw Printer"
*ShortNickName: "Local Raw Printer"
*NickName: "Local Raw Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter: ""
*CloseUI: *PageSize
*DefaultImageableArea: Letter
*ImageableArea Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter: "612 792"
EOF

# A queue with a driver that takes PDF: its filter copies the PDF to the
# queue's file unchanged, so the file is what quillet sent.
sed -e 's/Local Raw Printer/Quillet PDF capture/; s/PASSTHRU/PDFCAPT/' \
    -e 's|^\*cupsFilter: .*|*cupsFilter: "application/pdf 0 gziptoany"|' \
    "$cups_dir/pass-through.ppd" > "$cups_dir/pdf-capture.ppd"

start_cupsd() {
    local port=$1
    cat > "$cups_dir/cupsd.conf" <<EOF
Listen 127.0.0.1:$port
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Location /admin>
  Order allow,deny
  Allow from 127.0.0.1
</Location>
EOF
    "$cupsd_bin" -f -c "$cups_dir/cupsd.conf" -s "$cups_dir/cups-files.conf" \
        </dev/null >"$cups_dir/log/cupsd.out" 2>&1 &
    cupsd_pid=$!
    export CUPS_SERVER=127.0.0.1:$port
    for ((i = 0; i < 100; i++)); do
        kill -0 "$cupsd_pid" 2>/dev/null || break
        if lpstat -r 2>/dev/null | grep -q "is running"; then return 0; fi
        sleep 0.1
    done
    stop_cupsd
    return 1
}

started=0
for ((try = 0; try < 5; try++)); do
    if start_cupsd $((20000 + RANDOM % 30000)); then started=1; break; fi
done
if [ "$started" -ne 1 ]; then
    echo "FAIL: cupsd did not start"
    cat "$cups_dir/log/cupsd.out" "$cups_dir/log/error_log" 2>/dev/null | tail -20
    exit 1
fi

printed="$cups_dir/printed.prn"
lpadmin -p quillet -E -v "file://$printed" -P "$cups_dir/pass-through.ppd" 2>/dev/null ||
    fail "lpadmin could not make the queue"
lpadmin -d quillet || fail "lpadmin could not make the queue the default"
captured="$cups_dir/captured.pdf"
lpadmin -p quillet-pdf -E -v "file://$captured" -P "$cups_dir/pdf-capture.ppd" 2>/dev/null ||
    fail "lpadmin could not make the PDF queue"
LC_ALL=C lpoptions -p quillet | grep -q "printer-make-and-model='Local Raw Printer'" ||
    fail "the raw queue does not show the raw make and model: $(LC_ALL=C lpoptions -p quillet)"

# A document long enough that printing takes a while, without a line end
# after its last line (so it has no empty last line).
lines=200000
awk -v n=$lines 'BEGIN { for (i = 1; i <= n; i++) { printf "line %d of the printed document", i; if (i < n) printf "\r\n" } }' \
    > "$work_dir/doc.txt"
# What QL.SPF holds with the initial page settings, LF as CR LF: header
# blocks of 5 line ends, 56 lines of text indented by 8, footer blocks of 5
# line ends, and a form feed after the last page (its footer text is empty).
expected="$cups_dir/expected.prn"
awk -v n=$lines 'BEGIN {
    block = "\r\n\r\n\r\n\r\n\r\n"; printf "%s", block; k = 0
    for (i = 1; i <= n; i++) {
        if (k == 56) { printf "%s%s", block, block; k = 0 }
        printf "        line %d of the printed document\r\n", i; k++
    }
    printf "\f"
}' > "$expected"

start_quillet 80 25 doc.txt
wait_for "line 1 of the printed document" 30 || fail "the document is not shown"

send Escape; wait_for "COMMAND:" || fail "no COMMAND menu"
send -l F; wait_for "FILE:" || fail "no FILE menu"
send -l P; wait_for "PRINT: Begin Cancel Device" || fail "no PRINT menu"
send -l D; wait_for "Print to Device <LPT1:>:" || fail "no Device prompt"
send -l "PRN:"; send Enter
for ((i = 0; i < 40; i++)); do screen_text | grep -q "Print to Device" || break; sleep 0.05; done

send Escape; wait_for "COMMAND:" || fail "no COMMAND menu"
send -l F; wait_for "FILE:" || fail "no FILE menu"
send -l P; wait_for "PRINT:" || fail "no PRINT menu"
send -l B
begin_time=$(date +%s.%N)
# Keys typed while the document is prepared would be lost: wait until the
# spool file has been made and the message line is back. On a fast machine
# the whole job can be handed to the queue, and QL.SPF removed, between two
# looks, so the queue's file counts as a sign of the spool file too.
spooled=0
for ((i = 0; i < 600; i++)); do
    { [ -e "$work_dir/QL.SPF" ] || [ -e "$printed" ]; } && spooled=1
    if [ "$spooled" -eq 1 ] && ! screen_text | grep -q "Preparing\|PRINT:"; then break; fi
    sleep 0.05
done
[ "$spooled" -eq 1 ] || fail "Begin made no spool file"
prepared_time=$(date +%s.%N)

# Typing goes on while the job prints.
send Home
send -l "TYPED "
wait_for "TYPED  of the printed document" 20 || fail "typing was not handled during printing"
# Whether the job is still running now depends on how fast the queue takes
# the bytes; that printing gives way to keys byte by byte is shown with a
# slow device by the background printing scenario tests.
[ -e "$work_dir/QL.SPF" ] && echo "the job was still printing when the typed text showed"

for ((i = 0; i < 1200; i++)); do [ -e "$work_dir/QL.SPF" ] || break; sleep 0.05; done
[ -e "$work_dir/QL.SPF" ] && fail "QL.SPF is still there after a minute"
awk -v b="$begin_time" -v p="$prepared_time" -v e="$(date +%s.%N)" \
    'BEGIN { printf "prepared in %.2f s, printed in %.2f s\n", p - b, e - p }'

size=$(stat -c %s "$expected")
for ((i = 0; i < 600; i++)); do
    [ -f "$printed" ] && [ "$(stat -c %s "$printed")" -ge "$size" ] && break
    sleep 0.05
done
if ! cmp -s "$printed" "$expected"; then
    echo "printed $(stat -c %s "$printed" 2>/dev/null || echo 0) bytes, expected $size"
    cmp "$printed" "$expected" | head -3
    tail -20 "$cups_dir/log/error_log" 2>/dev/null
    fail "the queue's file differs from the spool file's bytes"
fi
screen_text | grep -q "Problem printing" && fail "a printing problem was reported"

# A short document to the queue with a driver, named with CUPS:. The
# typed text is not kept.
small_lines=300
awk -v n=$small_lines 'BEGIN { for (i = 1; i <= n; i++) printf "line %d of the short document\r\n", i }' \
    > "$work_dir/short.txt"
send Escape; wait_for "COMMAND:" || fail "no COMMAND menu"
send -l F; wait_for "FILE:" || fail "no FILE menu"
send -l R; wait_for "Read over changed file?" || fail "no question before reading over the change"
send -l Y; wait_for "File to Read" || fail "no File to Read prompt"
send -l "short.txt"; send Enter
wait_for "line 1 of the short document" || fail "the short document is not shown"
send Escape; wait_for "COMMAND:" || fail "no COMMAND menu"
send -l F; wait_for "FILE:" || fail "no FILE menu"
send -l P; wait_for "PRINT:" || fail "no PRINT menu"
send -l D; wait_for "Print to Device <PRN:>:" || fail "no Device prompt"
send -l "CUPS:quillet-pdf"; send Enter
for ((i = 0; i < 40; i++)); do screen_text | grep -q "Print to Device" || break; sleep 0.05; done
send Escape; wait_for "COMMAND:" || fail "no COMMAND menu"
send -l F; wait_for "FILE:" || fail "no FILE menu"
send -l P; wait_for "PRINT:" || fail "no PRINT menu"
send -l B
for ((i = 0; i < 600; i++)); do
    [ -e "$work_dir/QL.SPF" ] && break
    [ -s "$captured" ] && break
    screen_text | grep -q "Cannot print\|Problem" && break
    sleep 0.05
done
for ((i = 0; i < 1200; i++)); do [ -e "$work_dir/QL.SPF" ] || break; sleep 0.05; done
[ -e "$work_dir/QL.SPF" ] && fail "the PDF job's QL.SPF is still there after a minute"
screen_text | grep -q "Problem printing\|Cannot print" && fail "printing to the PDF queue failed"
for ((i = 0; i < 600; i++)); do
    [ -s "$captured" ] && pdfinfo "$captured" >/dev/null 2>&1 && break
    sleep 0.05
done
[ "$(head -c 5 "$captured" 2>/dev/null)" = "%PDF-" ] || {
    tail -20 "$cups_dir/log/error_log" 2>/dev/null
    fail "the PDF queue's job is not a PDF: $(head -c 40 "$captured" 2>/dev/null | od -c | head -2)"
}
# 300 lines of 56 to a page: 6 pages.
pages=$(pdfinfo "$captured" 2>/dev/null | awk '/^Pages:/ { print $2 }')
[ "$pages" = 6 ] || fail "the PDF has ${pages:-no} pages, not 6"
pdftotext -layout "$captured" - 2>/dev/null | grep -q "^ *line 300 of the short document" ||
    fail "the PDF's text lacks the document's last line"
echo "the PDF queue got a PDF of $pages pages ($(stat -c %s "$captured") bytes)"

# A queue that does not exist: lp's own message, shown with no key pressed.
send Escape; wait_for "COMMAND:" || fail "no COMMAND menu"
send -l F; wait_for "FILE:" || fail "no FILE menu"
send -l P; wait_for "PRINT:" || fail "no PRINT menu"
send -l D; wait_for "Print to Device <CUPS:quillet-pdf>:" || fail "no Device prompt"
send -l "CUPS:nosuch"; send Enter
for ((i = 0; i < 40; i++)); do screen_text | grep -q "Print to Device" || break; sleep 0.05; done
send Escape; wait_for "COMMAND:" || fail "no COMMAND menu"
send -l F; wait_for "FILE:" || fail "no FILE menu"
send -l P; wait_for "PRINT:" || fail "no PRINT menu"
send -l B
wait_for "lp: Error - The printer or class does not exist." 20 ||
    fail "lp's message is not shown while the user is idle"

# Quit: the short document has not been changed.
send Escape; wait_for "COMMAND:" || fail "no COMMAND menu before quitting"
send -l Q; wait_for "EXIT-STATUS=0" || fail "Quit did not end the program with status 0"
echo "print cups e2e passed"
