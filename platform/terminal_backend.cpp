// The terminal presenter (over ncursesw): shows the device grid on a real terminal, as
// large as the terminal is (up to the grid's limits, at the top left), and
// turns the terminal's input bytes into DOS key bytes.
//
// Keys are read as raw bytes from standard input with poll() and read()
// (curses' own key handling stays off) and go through the key decoder. The
// decoder is told that time is up for a pending sequence only after a look
// has found no byte waiting, so a sequence that a read cut in two stays one
// key however long the program works before it reads the rest. Modified
// keys (Ctrl-Enter) are asked for when the editor's screen comes up and
// given back whenever the terminal is.
// Curses sets the terminal up and gives it back and supplies terminfo; the
// updates are the presenter's own (platform/terminal_writer), made only
// before the program waits for a key, so drawing a screenful costs one
// write. While idle the process sleeps in poll() with no timeout.
//
// Signals: SIGWINCH and the requests to end (SIGHUP, SIGTERM, SIGINT from
// kill, and every other signal whose default would end the process) only
// note the request and write a byte into a pipe that poll() watches; the
// work is done in the normal flow: unsaved work is saved with the requests
// held back, the terminal restored, the program ended. Faults (SIGSEGV and
// the like) put the terminal back with async-signal-safe calls, try to save
// the work from the handler, and then take their default action.
#include "platform/terminal_backend.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <vector>

#include "platform/busy_look.h"
#include "platform/cell_look.h"
#include "platform/cp437.h"
#include "platform/device.h"
#include "platform/key_decoder.h"
#include "platform/program_exit.h"
#include "platform/row_changes.h"
#include "platform/terminal_writer.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace {

constexpr const char* too_small_message = "Quillet needs a terminal of at least 40 columns and 24 rows.";
constexpr const char* not_a_terminal_message = "quillet: not a terminal";

// While the program computes (no wait for a key), the terminal is brought
// up to date at most this often when the program merely looks for keys,
// counted from when it stopped waiting: a key handled in less time is
// shown once, when the program waits again, not also half done at its
// first look for a key.
constexpr int busy_refresh_interval_ms = 50;
// How recent a look that found nothing must be for a wait to trust it (a
// key that came since then is read by the wait's own poll, only after one
// screen more has been drawn).
constexpr int64_t nothing_waiting_trust_us = 100;

// Modified keys. Most terminals send Ctrl-Enter as a plain Enter unless
// asked for more: xterm (and tmux, with its extended-keys option) by
// modifyOtherKeys level 1, the terminals of the progressive keyboard form
// by pushing its first level, which is done only once the terminal has
// answered the query of its flags. The query is followed by one for the
// primary device attributes, which every terminal answers: once that answer
// is in, no other will come.
constexpr const char modified_keys_on[] = "\033[>4;1m";
constexpr const char modified_keys_off[] = "\033[>4m";  // the terminal's own setting again
constexpr const char keyboard_query[] = "\033[?u\033[c";
constexpr const char progressive_keys_push[] = "\033[>1u";
constexpr const char progressive_keys_pop[] = "\033[<u";
// How long giving the terminal back waits for answers still due, so that
// they reach neither the next program nor the shell.
constexpr int terminal_answer_wait_ms = 200;

struct TerminalState {
    SCREEN* screen = nullptr;
    int columns = 80;           // W
    int rows = 25;              // H
    int presented_columns = 0;  // the grid's size when it was last shown
    int presented_rows = 0;
    bool colour = false;  // the terminal shows colours
    ColourChoice colour_choice = ColourChoice::terminal;
    int colour_pairs = 0;        // the PC colour pairs made, when chosen
    bool linux_console = false;  // TERM is linux: modifiers asked of the console
    wchar_t glyphs[256];         // what each CP437 code is shown as
    bool utf8 = false;           // the locale's character set is UTF-8: characters show as themselves
    KeyDecoder decoder;
    BusyLookPacer busy_looks;
    uint32_t presented_changes = 0;
    int64_t last_present_ms = 0;
    int64_t busy_since_ms = 0;  // when the program last stopped waiting for a key
    // When a look of the busy program last found no byte waiting: a wait
    // that follows within nothing_waiting_trust_us takes that as its own
    // look rather than polling again before it draws.
    int64_t nothing_waiting_us = INT64_MIN / 2;
    bool bell_pending = false;
    bool exit_handler_registered = false;
    bool keyboard_requests_due = false;   // modified keys and the query go out with the first screen
    bool answers_awaited = false;         // the query has been sent, its answers are not all in
    bool progressive_keys_known = false;  // the terminal answered the query of its keyboard flags
    // The rows as the terminal was last given them: a row the grid still
    // holds as it was is not given again (most keys change a row or two, or
    // only move the cursor). Made at the first whole repaint.
    ScreenCell presented[max_screen_rows][max_screen_columns];
    uint64_t presented_fingerprints[max_screen_rows];  // row_fingerprint of each presented row
    // The updates' bytes are made here (see terminal_writer.h), from the
    // terminal's sequences, and sent in one write.
    TerminalSequences sequences;
    std::string sequence_texts[16];  // what `sequences` points to, one a sequence_rows row
    size_t sequence_count = 0;
    TerminalWriter writer;
};

TerminalState term;

// What the terminal needs to be given back, read by the handlers of fatal
// signals as well as by terminal_restore: whether curses has the terminal
// and which keyboard requests are in force (each undone and cleared as it
// is given back), the terminal's settings from before the program, and the
// bytes that put its screen back without curses. None of it is ever reset
// to a start value: the flags follow what the terminal really is, the
// saved settings are what the program found and must leave behind, and the
// bytes are built again (build_emergency_reset) whenever the screen
// changes.
struct TerminalGiveBack {
    volatile sig_atomic_t curses_active = 0;
    volatile sig_atomic_t modified_keys_asked = 0;
    volatile sig_atomic_t progressive_keys_pushed = 0;
    struct termios original_termios;
    bool have_original_termios = false;
    char emergency_reset[512];
    size_t emergency_reset_length = 0;
};

TerminalGiveBack give_back;

// Every signal whose default action would end the process is handled, so
// that no way of ending loses the user's work or leaves the terminal raw.
enum class SignalRole {
    resize,     // SIGWINCH
    request,    // someone asks the program to end: the work is saved in the normal flow
    fault,      // the program cannot go on: saved from the handler, then the default action
    own_error,  // caused by a write of the program's own: ignored, the write reports the error
    suspend,    // SIGTSTP: the terminal is given back, the process stops, and takes it again on SIGCONT
};

struct HandledSignal {
    int number;
    SignalRole role;
};

const HandledSignal handled_signals[] = {
    {SIGWINCH, SignalRole::resize},   {SIGHUP, SignalRole::request},    {SIGTERM, SignalRole::request},
    {SIGINT, SignalRole::request},    {SIGQUIT, SignalRole::request},   {SIGUSR1, SignalRole::request},
    {SIGUSR2, SignalRole::request},   {SIGALRM, SignalRole::request},   {SIGVTALRM, SignalRole::request},
    {SIGPROF, SignalRole::request},   {SIGIO, SignalRole::request},     {SIGXCPU, SignalRole::request},
#ifdef SIGPWR
    {SIGPWR, SignalRole::request},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, SignalRole::request},
#endif
    {SIGSEGV, SignalRole::fault},     {SIGBUS, SignalRole::fault},      {SIGFPE, SignalRole::fault},
    {SIGILL, SignalRole::fault},      {SIGABRT, SignalRole::fault},     {SIGTRAP, SignalRole::fault},
    {SIGSYS, SignalRole::fault},      {SIGPIPE, SignalRole::own_error}, {SIGXFSZ, SignalRole::own_error},
    {SIGTSTP, SignalRole::suspend},
};
// The real-time signals (SIGRTMIN to SIGRTMAX) end the process too; they
// are requests.

// A request to end that the program has not acted on within this time
// (it is stuck, say in a write to a device that takes nothing) ends it at
// once when it is repeated, without saving.
constexpr int64_t stuck_request_grace_ms = 3000;
static_assert(std::atomic<int64_t>::is_always_lock_free, "read and written by signal handlers");

// How long the save after a fault may take before the default action of
// SIGALRM ends it: the program's state may be broken enough to loop.
constexpr unsigned fault_save_limit_s = 20;

// What the signal handlers note for the normal flow, and what they work
// with: only flags of sig_atomic_t and a lock-free atomic, written at any
// moment. Nothing here has a reset. A noted resize is cleared when it is
// acted on, and a noted request to end ends the program; the pipe and the
// handlers' stack are the process's for its whole life (a handler may use
// them at any moment, so closing or moving them would race with it); a
// fault is handled once, and the process then ends.
struct SignalNotes {
    volatile sig_atomic_t resize_requested = 0;
    volatile sig_atomic_t suspend_requested = 0;
    volatile sig_atomic_t termination_requested = 0;
    std::atomic<int64_t> termination_requested_ms{0};
    volatile sig_atomic_t faulted = 0;  // a fault's save has begun: a second fault ends at once
    int wake_pipe[2] = {-1, -1};        // the handlers' byte wakes the wait for keys
    // The stack fault handlers run on, so that a stack overflow can be
    // handled.
    alignas(16) char fault_stack[1 << 17];
};

SignalNotes signal_notes;

int64_t monotonic_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// --- signal side -------------------------------------------------------

void wake_main_flow()
{
    int saved = errno;
    if (signal_notes.wake_pipe[1] >= 0) {
        char c = 0;
        ssize_t ignored = write(signal_notes.wake_pipe[1], &c, 1);
        (void)ignored;
    }
    errno = saved;
}

void send_to_terminal(const char* bytes, size_t length)
{
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, bytes, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        length -= size_t(n);
    }
}

// The keyboard as it was before the program asked for modified keys: sent
// before curses (or the emergency reset) leaves the alternate screen, since
// the progressive form keeps a stack of its own for each screen. Only
// async-signal-safe calls, for the emergency path.
void give_keyboard_back()
{
    if (give_back.progressive_keys_pushed) {
        give_back.progressive_keys_pushed = 0;
        send_to_terminal(progressive_keys_pop, sizeof progressive_keys_pop - 1);
    }
    if (give_back.modified_keys_asked) {
        give_back.modified_keys_asked = 0;
        send_to_terminal(modified_keys_off, sizeof modified_keys_off - 1);
    }
}

// Puts the terminal back using only async-signal-safe calls.
void emergency_restore()
{
    if (!give_back.curses_active)
        return;
    give_back.curses_active = 0;
    give_keyboard_back();
    if (give_back.emergency_reset_length > 0) {
        ssize_t ignored = write(STDOUT_FILENO, give_back.emergency_reset, give_back.emergency_reset_length);
        (void)ignored;
    }
    if (give_back.have_original_termios)
        tcsetattr(STDIN_FILENO, TCSANOW, &give_back.original_termios);
}

void on_resize(int)
{
    signal_notes.resize_requested = 1;
    wake_main_flow();
}

// A stop asked for (kill -TSTP; the keyboard's suspend key is off in raw
// mode) is made in the normal flow, where the terminal can be given back
// whole, keyboard modes and all. Being the program's own handler, set
// before curses starts, it also keeps curses from installing its own, which
// would change SIGTSTP's action twice in every screen update.
void on_suspend(int)
{
    signal_notes.suspend_requested = 1;
    wake_main_flow();
}

void on_ending_request(int)
{
    if (!give_back.curses_active) {
        // The editor is not on the screen (starting, or handing the
        // terminal over): nothing to keep, end as the signal would.
        _exit(1);
    }
    int64_t now = monotonic_ms();
    if (signal_notes.termination_requested) {
        if (now - signal_notes.termination_requested_ms.load() >= stuck_request_grace_ms) {
            emergency_restore();
            _exit(1);
        }
    } else {
        signal_notes.termination_requested_ms.store(now);
        signal_notes.termination_requested = 1;
    }
    wake_main_flow();
}

// Writes to standard error from a signal handler.
void write_stderr(const char* text)
{
    size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t n = write(STDERR_FILENO, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= size_t(n);
    }
}

void on_fault(int sig, siginfo_t* info, void*)
{
    // Sent by another process (kill): a request like the others. abort()
    // sends its SIGABRT from this very process.
    if (info != nullptr && info->si_code <= 0 && info->si_pid != getpid()) {
        on_ending_request(sig);
        return;
    }
    if (!signal_notes.faulted) {
        signal_notes.faulted = 1;
        // The terminal first: whatever the save does, the user gets it back.
        emergency_restore();
        if (program_hangup_hook) {
            void (*save)() = program_hangup_hook;
            program_hangup_hook = nullptr;
            signal(SIGALRM, SIG_DFL);
            alarm(fault_save_limit_s);
            save();
            alarm(0);
        }
        if (exit_message[0])
            write_stderr(exit_message);
    }
    // A fault again (the save ran into one) comes back here: the default
    // action, at once.
    signal(sig, SIG_DFL);
    raise(sig);
}

// The signals whose requests wait while unsaved work is written.
void request_signals(sigset_t* set)
{
    sigemptyset(set);
    for (const HandledSignal& h : handled_signals)
        if (h.role == SignalRole::request)
            sigaddset(set, h.number);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        sigaddset(set, sig);
}

void install_signal_handlers()
{
    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    stack.ss_sp = signal_notes.fault_stack;
    stack.ss_size = sizeof signal_notes.fault_stack;
    sigaltstack(&stack, nullptr);

    struct sigaction request;
    std::memset(&request, 0, sizeof request);
    request_signals(&request.sa_mask);
    request.sa_handler = on_ending_request;
    request.sa_flags = SA_RESTART;

    for (const HandledSignal& h : handled_signals) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sigemptyset(&sa.sa_mask);
        switch (h.role) {
        case SignalRole::resize:
            sa.sa_handler = on_resize;
            sa.sa_flags = SA_RESTART;
            break;
        case SignalRole::request: sa = request; break;
        case SignalRole::fault:
            // Nothing else may interrupt the save made here.
            request_signals(&sa.sa_mask);
            sa.sa_sigaction = on_fault;
            sa.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
            break;
        case SignalRole::own_error: sa.sa_handler = SIG_IGN; break;
        case SignalRole::suspend:
            sa.sa_handler = on_suspend;
            sa.sa_flags = SA_RESTART;
            break;
        }
        sigaction(h.number, &sa, nullptr);
    }
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        sigaction(sig, &request, nullptr);
}

void reset_signal_handlers()
{
    for (const HandledSignal& h : handled_signals)
        signal(h.number, SIG_DFL);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        signal(sig, SIG_DFL);
}

void append_capability(const char* name)
{
    char* found = tigetstr(name);
    if (!found || found == reinterpret_cast<char*>(-1))
        return;
    const std::string s = without_padding(found);  // written as it is, without tputs
    const size_t n = s.size();
    if (give_back.emergency_reset_length + n >= sizeof give_back.emergency_reset)
        return;
    std::memcpy(give_back.emergency_reset + give_back.emergency_reset_length, s.data(), n);
    give_back.emergency_reset_length += n;
}

// What a fatal signal writes to put the terminal back: normal attributes,
// a visible cursor, the cursor to the bottom row, the main screen.
void build_emergency_reset()
{
    give_back.emergency_reset_length = 0;
    append_capability("sgr0");
    append_capability("cnorm");
    char* cup = tigetstr("cup");
    if (cup && cup != reinterpret_cast<char*>(-1)) {
        char* found = tiparm(cup, LINES > 0 ? LINES - 1 : 0, 0);
        if (found) {
            const std::string moved = without_padding(found);
            const size_t n = moved.size();
            if (give_back.emergency_reset_length + n < sizeof give_back.emergency_reset) {
                std::memcpy(give_back.emergency_reset + give_back.emergency_reset_length, moved.data(), n);
                give_back.emergency_reset_length += n;
            }
        }
    }
    append_capability("rmcup");
    if (give_back.emergency_reset_length + 2 < sizeof give_back.emergency_reset) {
        give_back.emergency_reset[give_back.emergency_reset_length++] = '\r';
        give_back.emergency_reset[give_back.emergency_reset_length++] = '\n';
    }
}

// --- drawing -----------------------------------------------------------

// PC colour order: black, blue, green, cyan, red, magenta, brown, light grey.
const short pc_to_curses_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The PC colours: pair 0 is light grey on black, the 63 others every other
// combination (pc_colour_pair).
void init_pc_colour_pairs()
{
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 8; ++fg) {
            short pair = pc_colour_pair(fg, bg);
            if (pair == 0 || pair >= COLOR_PAIRS)
                continue;
            init_pair(pair, pc_to_curses_colour[fg], pc_to_curses_colour[bg]);
        }
}

// The look of the screen: the terminal's own colours (pair 0 as the
// default foreground and background, -1/-1) unless the PC colours are
// chosen.
void choose_colours()
{
    term.colour = has_colors();
    term.colour_choice = colour_choice(std::getenv(colour_choice_variable));
    term.colour_pairs = 0;
    if (!term.colour)
        return;
    start_color();
    if (term.colour_choice == ColourChoice::pc) {
        init_pc_colour_pairs();
        term.colour_pairs = COLOR_PAIRS;
    } else {
        use_default_colors();
    }
}

void choose_glyphs(bool utf8)
{
    term.utf8 = utf8;
    for (int code = 0; code < 256; ++code) {
        wchar_t wc = wchar_t(cp437_unicode[code]);
        if (code < 0x20 || code >= 0x7F) {
            if (!utf8 || wcwidth(wc) != 1)
                wc = wchar_t(static_cast<unsigned char>(cp437_ascii[code]));
        }
        term.glyphs[code] = wc;
    }
    term.glyphs[0] = L' ';
}

// No cell of the grid is ever this (it has both kinds of flag): a
// presented row of them is one whose look on the terminal is not known.
constexpr ScreenCell unknown_cell = 0xFFFFFFFF;

// The terminal's row is known to show `cell` in every column (unknown_cell:
// nothing is known of it).
void set_presented_row(int row, int columns, ScreenCell cell)
{
    std::fill_n(term.presented[row], columns, cell);
    term.presented_fingerprints[row] = row_fingerprint(term.presented[row], columns);
}

// How cells are drawn on this terminal.
CellDrawing cell_drawing()
{
    CellDrawing d;
    d.glyphs = term.glyphs;
    d.utf8 = term.utf8;
    d.terminal_width = wcwidth;
    d.colour_choice = term.colour_choice;
    d.colour_pairs = term.colour_pairs;
    d.pc_colours = pc_to_curses_colour;
    return d;
}

// Rows that moved together on the grid (a window scrolled by a line, a
// line put in or taken out) are moved on the terminal with its own
// scrolling, so that they need not be written again.
// `wanted`: the fingerprints of the grid's rows.
void move_presented_rows(const uint64_t* wanted, int rows, int columns, const CellDrawing& drawing)
{
    int differing = 0;
    for (int r = 0; r < rows; ++r)
        differing += wanted[r] != term.presented_fingerprints[r];
    if (differing < 2)
        return;
    const RowShift shift = find_row_shift(term.presented_fingerprints, wanted, rows);
    if (shift.by == 0)
        return;
    // A move that would only bring blank rows into place costs more than
    // clearing them (a page moved on, whose blank rows happen to line up).
    static const std::vector<ScreenCell> blank_row(max_screen_columns, blank_cell);
    const uint64_t blank = row_fingerprint(blank_row.data(), columns);
    int gained = 0;
    for (int r = shift.top; r <= shift.bottom; ++r) {
        const int from = r - shift.by;
        gained += from >= shift.top && from <= shift.bottom && wanted[r] != blank &&
                  wanted[r] == term.presented_fingerprints[from] && wanted[r] != term.presented_fingerprints[r];
    }
    if (gained == 0 || !writer_shift_rows(&term.writer, term.sequences, drawing, shift))
        return;
    const int by = shift.by;
    const int kept = shift.bottom - shift.top + 1 - (by > 0 ? by : -by);
    const int from = by > 0 ? shift.top : shift.top - by;
    const int to = by > 0 ? shift.top + by : shift.top;
    std::memmove(term.presented[to], term.presented[from], sizeof term.presented[0] * size_t(kept));
    std::memmove(&term.presented_fingerprints[to], &term.presented_fingerprints[from],
                 sizeof term.presented_fingerprints[0] * size_t(kept));
    // The rows the move left behind are blank on the terminal.
    const int left_first = by > 0 ? shift.top : shift.bottom + by + 1;
    for (int r = left_first; r < left_first + (by > 0 ? by : -by); ++r)
        set_presented_row(r, columns, blank_cell);
}

// Sends the terminal what brings it from what it was last given to the
// grid, in one write.
void present(bool repaint_all)
{
    if (!give_back.curses_active)
        return;
    const CellDrawing drawing = cell_drawing();
    TerminalWriter& w = term.writer;
    w.out.clear();
    term.sequences.lines = LINES;
    term.sequences.columns = COLS;
    int rows = LINES < screen_height() ? LINES : screen_height();
    int cols = COLS < screen_width() ? COLS : screen_width();
    // A grid of another size leaves nothing of the old one standing.
    if (repaint_all || term.presented_columns != screen_width() || term.presented_rows != screen_height()) {
        term.presented_columns = screen_width();
        term.presented_rows = screen_height();
        writer_forget(&w);
        // After a clear every row is known to be blank; else nothing is.
        const bool cleared = writer_clear(&w, term.sequences, drawing);
        for (int r = 0; r < rows; ++r)
            set_presented_row(r, cols, cleared ? blank_cell : unknown_cell);
    }
    const size_t row_bytes = static_cast<size_t>(cols) * sizeof(ScreenCell);
    // A row the terminal shows already has its fingerprint: only the rows
    // that changed are hashed (a key most often changes one).
    uint64_t wanted[max_screen_rows];
    for (int r = 0; r < rows; ++r)
        wanted[r] = std::memcmp(term.presented[r], grid_cells[r], row_bytes) == 0
                        ? term.presented_fingerprints[r]
                        : row_fingerprint(grid_cells[r], cols);
    move_presented_rows(wanted, rows, cols, drawing);
    for (int r = 0; r < rows; ++r) {
        // Most rows are as they were: a whole-row compare finds them
        // faster than the span's cell by cell search.
        if (std::memcmp(term.presented[r], grid_cells[r], row_bytes) == 0)
            continue;
        const CellSpan span = changed_span(term.presented[r], grid_cells[r], cols);
        writer_row(&w, term.sequences, drawing, r, term.presented[r], grid_cells[r], cols, span);
        std::memcpy(term.presented[r], grid_cells[r], row_bytes);
        term.presented_fingerprints[r] = wanted[r];
    }
    int y = cursor_row < rows ? cursor_row : rows - 1;
    int x = cursor_col < cols ? cursor_col : cols - 1;
    if (y >= 0 && x >= 0)
        writer_cursor(&w, term.sequences, drawing, y, x, term.presented[y]);
    if (term.bell_pending) {
        term.bell_pending = false;
        writer_bell(&w, term.sequences);
    }
    send_to_terminal(w.out.data(), w.out.size());
    if (term.keyboard_requests_due) {
        // Only now is the terminal on the alternate screen.
        term.keyboard_requests_due = false;
        give_back.modified_keys_asked = 1;
        send_to_terminal(modified_keys_on, sizeof modified_keys_on - 1);
        send_to_terminal(keyboard_query, sizeof keyboard_query - 1);
        term.answers_awaited = true;
    }
    term.presented_changes = screen_change_count;
    term.last_present_ms = monotonic_ms();
}

// The terminal's new size goes to curses at once and to the device, whose
// grid takes it once the program waits for a key (device_follow_size);
// until then the old grid is shown as far as it fits.
// Takes the terminal's size now: curses, the device and the emergency reset
// follow it.
void take_terminal_size()
{
    struct winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        resizeterm(ws.ws_row, ws.ws_col);
        term.columns = ws.ws_col;
        term.rows = ws.ws_row;
        device_note_size(ws.ws_col, ws.ws_row);
    }
    build_emergency_reset();
}

void handle_resize()
{
    take_terminal_size();
    present(true);
}

// Gives the terminal back, stops the process as SIGTSTP's default action
// would, and once continued takes the terminal again (at the size it may
// have been given meanwhile).
void suspend_program()
{
    if (!give_back.curses_active)
        return;
    terminal_restore();
    struct sigaction own;
    struct sigaction stop;
    std::memset(&stop, 0, sizeof stop);
    sigemptyset(&stop.sa_mask);
    stop.sa_handler = SIG_DFL;
    sigaction(SIGTSTP, &stop, &own);
    raise(SIGTSTP);  // returns on SIGCONT
    sigaction(SIGTSTP, &own, nullptr);
    terminal_resume();
}

// Signals noted by the handlers, acted on here in the normal flow.
void handle_signal_requests()
{
    if (signal_notes.termination_requested)
        end_on_hangup_or_terminate();
    if (signal_notes.suspend_requested) {
        signal_notes.suspend_requested = 0;
        suspend_program();
    }
    if (signal_notes.resize_requested) {
        signal_notes.resize_requested = 0;
        handle_resize();
    }
}

void drain_wake_pipe()
{
    char buf[64];
    while (read(signal_notes.wake_pipe[0], buf, sizeof buf) > 0) {
    }
}

// --- reading ------------------------------------------------------------

// The modifiers held on the Linux console now (TIOCLINUX, request 6).
// False when the keys do not come from the console itself: TERM=linux over
// ssh or a serial line has no such request.
bool console_shift_state(uint8_t* state)
{
#ifdef TIOCLINUX
    char request = 6;  // TIOCL_GETSHIFTSTATE
    if (ioctl(STDIN_FILENO, TIOCLINUX, &request) != 0)
        return false;
    *state = static_cast<uint8_t>(request);
    return true;
#else
    (void)state;
    return false;
#endif
}

// Reads what standard input has now (it was found readable) into the
// decoder. Ends the program when the terminal has gone.
void read_terminal_bytes(int64_t now, std::vector<uint8_t>* decoded)
{
    unsigned char buf[256];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n == 0)
        end_on_hangup_or_terminate();  // the terminal has gone
    if (n < 0 && errno != EINTR && errno != EAGAIN)
        end_on_hangup_or_terminate();
    size_t first = decoded->size();
    for (ssize_t i = 0; i < n; ++i)
        key_decoder_feed(&term.decoder, buf[i], now, decoded);
    if (n > 0 && term.linux_console) {
        uint8_t shift_state;
        if (console_shift_state(&shift_state))
            key_decoder_apply_console_modifiers(shift_state, decoded, first);
    }
}

// The terminal's answers to the keyboard query, noted by the decoder. The
// progressive form is pushed when the terminal has it, unless the terminal
// is being given back.
void act_on_terminal_answers(bool staying)
{
    if (term.decoder.keyboard_flags_reported) {
        term.decoder.keyboard_flags_reported = false;
        term.progressive_keys_known = true;
        if (staying && give_back.curses_active && !give_back.progressive_keys_pushed) {
            give_back.progressive_keys_pushed = 1;
            send_to_terminal(progressive_keys_push, sizeof progressive_keys_push - 1);
        }
    }
    if (term.decoder.device_attributes_reported) {
        term.decoder.device_attributes_reported = false;
        term.answers_awaited = false;
    }
}

// Before the terminal is given back: answers still due are read here and
// dropped (with any key that comes with them, which nobody would read).
void await_terminal_answers()
{
    const int64_t start = monotonic_ms();
    std::vector<uint8_t> dropped;
    while (term.answers_awaited) {
        int left = int(start + terminal_answer_wait_ms - monotonic_ms());
        if (left <= 0)
            break;
        struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
        int ready = poll(&fd, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || !(fd.revents & POLLIN))
            break;
        unsigned char buf[256];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            key_decoder_feed(&term.decoder, buf[i], monotonic_ms(), &dropped);
        act_on_terminal_answers(false);
    }
    term.answers_awaited = false;
}

// --- the back end's hooks ----------------------------------------------

void terminal_detect(uint16_t* columns, uint16_t* rows, bool* colour)
{
    *columns = uint16_t(term.columns < max_screen_columns ? term.columns : max_screen_columns);
    *rows = uint16_t(term.rows < max_screen_rows ? term.rows : max_screen_rows);
    // A colour display is one showing the PC colours. In the terminal's
    // own look the program draws as for a monochrome display, where the
    // Underline typestyle is underlined rather than bright.
    *colour = term.colour_pairs > 0;
}

void terminal_bell()
{
    term.bell_pending = true;
}

// The terminal is behind the grid, or owes a bell.
bool screen_behind()
{
    return term.presented_changes != screen_change_count || term.bell_pending;
}

// Key bytes (or a terminal's answer) wait to be read.
bool input_waiting()
{
    struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
    return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
}

// A look at the terminal (a poll, with a wait of timeout_ms as in
// wait_input): drawing that is due, signals noted, and the keys read.
// Kept out of line, so that the looks answered without it cost no more
// than a call.
[[gnu::noinline]] void look_at_terminal(int timeout_ms)
{
    if (timeout_ms == 0 && screen_behind()) {
        // The program is busy but looks for keys: keep the terminal from
        // falling far behind without drawing on every look.
        if (monotonic_ms() - std::max(term.last_present_ms, term.busy_since_ms) >= busy_refresh_interval_ms)
            present(false);
    }

    const int64_t start = monotonic_ms();
    std::vector<uint8_t> decoded;
    for (;;) {
        handle_signal_requests();
        // A new size is for the program to take before it waits on.
        if (screen_device.size_pending && timeout_ms != 0)
            return;
        // Before a wait the terminal is brought up to date, unless bytes
        // are waiting already: they are read first, and the screen they
        // lead to is the one drawn (curses does not look for them itself).
        if (timeout_ms != 0 && screen_behind() &&
            (busy_clock_us() - term.nothing_waiting_us < nothing_waiting_trust_us || !input_waiting()))
            present(false);

        int64_t now = monotonic_ms();
        int wait_ms;
        if (timeout_ms == 0) {
            wait_ms = 0;
        } else {
            wait_ms = -1;
            if (timeout_ms > 0) {
                int64_t left = start + timeout_ms - now;
                wait_ms = left > 0 ? int(left) : 0;
            }
            int pending = key_decoder_deadline(&term.decoder, now);
            if (pending >= 0 && (wait_ms < 0 || pending < wait_ms))
                wait_ms = pending;
        }

        struct pollfd fds[2];
        fds[0].fd = STDIN_FILENO;
        fds[0].events = POLLIN;
        fds[0].revents = 0;
        fds[1].fd = signal_notes.wake_pipe[0];
        fds[1].events = POLLIN;
        fds[1].revents = 0;
        int ready = poll(fds, 2, wait_ms);
        now = monotonic_ms();
        if (ready < 0 && errno != EINTR && errno != EAGAIN)
            end_on_hangup_or_terminate();

        if (ready > 0 && (fds[1].revents & POLLIN))
            drain_wake_pipe();
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            read_terminal_bytes(now, &decoded);
            // The rest of a sequence may be waiting behind what was read:
            // no timeout fires before the next look has found nothing.
        } else if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
            end_on_hangup_or_terminate();
        } else if (ready >= 0) {
            if (ready == 0 && timeout_ms == 0)
                term.nothing_waiting_us = busy_clock_us();
            key_decoder_tick(&term.decoder, now, &decoded);
        }
        act_on_terminal_answers(true);

        if (!decoded.empty()) {
            for (uint8_t b : decoded)
                device_push_key_byte(b);
            return;
        }
        if (timeout_ms == 0)
            return;
        if (timeout_ms > 0 && now - start >= timeout_ms)
            return;
    }
}

void terminal_wait_input(int timeout_ms)
{
    // A busy program looks for a key before every byte or line it handles:
    // most looks are answered from what the last poll found (nothing).
    if (busy_look_skipped(&term.busy_looks, timeout_ms, busy_clock_us))
        return;
    look_at_terminal(timeout_ms);
    if (timeout_ms != 0)
        term.busy_since_ms = monotonic_ms();
}

// --- terminfo keys -----------------------------------------------------

void register_key(const char* capability, uint8_t dos0, uint8_t dos1)
{
    char* s = tigetstr(capability);
    if (!s || s == reinterpret_cast<char*>(-1))
        return;
    key_decoder_add_sequence(s, dos0, dos1);
}

void register_terminfo_keys()
{
    struct Key {
        const char* capability;
        uint8_t scan;
    };
    static const Key keys[] = {
        {"kcuu1", 0x48},
        {"kcud1", 0x50},
        {"kcuf1", 0x4D},
        {"kcub1", 0x4B},
        {"khome", 0x47},
        {"kend", 0x4F},
        {"kpp", 0x49},
        {"knp", 0x51},
        {"kich1", 0x52},
        {"kdch1", 0x53},
        {"kcbt", 0x0F},
        {"kf1", 0x3B},
        {"kf2", 0x3C},
        {"kf3", 0x3D},
        {"kf4", 0x3E},
        {"kf5", 0x3F},
        {"kf6", 0x40},
        {"kf7", 0x41},
        {"kf8", 0x42},
        {"kf9", 0x43},
        {"kf10", 0x44},
        {"kf11", 0x85},
        {"kf12", 0x86},
        // Ctrl forms that some entries list as extended capabilities.
        {"kUP5", 0x8D},
        {"kDN5", 0x91},
        {"kRIT5", 0x74},
        {"kLFT5", 0x73},
        {"kHOM5", 0x77},
        {"kEND5", 0x75},
        {"kPRV5", 0x84},
        {"kNXT5", 0x76},
        {"kIC5", 0x92},
        {"kDC5", 0x93},
    };
    for (const Key& k : keys)
        register_key(k.capability, 0x00, k.scan);

    // Shifted function keys: rxvt counts Shift-F1 as F11, the others
    // (xterm, tmux, the Linux console) as F13.
    const char* name = termname();
    bool rxvt = name && std::strncmp(name, "rxvt", 4) == 0;
    int first = rxvt ? 11 : 13;
    for (int i = 0; i < 10; ++i) {
        char capability[8];
        std::snprintf(capability, sizeof capability, "kf%d", first + i);
        register_key(capability, 0x00, uint8_t(0x54 + i));
    }
}

void restore_for_exit()
{
    terminal_restore();
}

bool has_cursor_addressing()
{
    char* cup = tigetstr("cup");
    if (!cup || cup == reinterpret_cast<char*>(-1) || cup[0] == 0)
        return false;
    if (tigetflag("hc") > 0 || tigetflag("gn") > 0)
        return false;
    return true;
}

// --- taking the terminal ------------------------------------------------

// The character set of the locale: UTF-8 or a single-byte one.
bool take_locale()
{
    std::setlocale(LC_ALL, "");
    // Only the character set matters here; numbers keep their plain form.
    std::setlocale(LC_NUMERIC, "C");
    const char* codeset = nl_langinfo(CODESET);
    return codeset && std::strcmp(codeset, "UTF-8") == 0;
}

// Keys are read from standard input and the screen written to standard
// output: both must be the terminal.
bool check_terminal_streams()
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "%s\n", not_a_terminal_message);
        return false;
    }
    give_back.have_original_termios = tcgetattr(STDIN_FILENO, &give_back.original_termios) == 0;
    return true;
}

// The pipe through which signal handlers wake the wait for keys.
bool open_wake_pipe()
{
    if (signal_notes.wake_pipe[0] >= 0)
        return true;
    if (pipe(signal_notes.wake_pipe) != 0) {
        std::perror("quillet");
        return false;
    }
    for (int fd : signal_notes.wake_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

// The steps of terminal_install after curses has the terminal.
void take_sequences();
void set_raw_input();
void prepare_key_decoder(bool utf8);
void install_device_hooks();

}  // namespace

bool terminal_install()
{
    const bool utf8 = take_locale();
    if (!check_terminal_streams() || !open_wake_pipe())
        return false;
    // Before curses starts, so that it leaves these signals to us.
    install_signal_handlers();

    term.screen = newterm(nullptr, stdout, stdin);
    if (!term.screen) {
        reset_signal_handlers();
        const char* t = std::getenv("TERM");
        std::fprintf(stderr, "Quillet cannot use the terminal type \"%s\".\n", t ? t : "");
        return false;
    }
    set_term(term.screen);
    give_back.curses_active = 1;

    // A terminal that cannot place the cursor (dumb, a hard-copy or a
    // generic entry) cannot show a full screen: refuse it as an unknown one.
    const bool addressable = has_cursor_addressing();
    if (!addressable || COLS < min_screen_columns || LINES < min_screen_rows) {
        endwin();
        give_back.curses_active = 0;
        delscreen(term.screen);
        term.screen = nullptr;
        reset_signal_handlers();
        if (!addressable) {
            const char* t = std::getenv("TERM");
            std::fprintf(stderr, "Quillet cannot use the terminal type \"%s\".\n", t ? t : "");
        } else {
            std::fprintf(stderr, "%s\n", too_small_message);
        }
        return false;
    }

    // Curses sends the set-up it has queued since it started (the
    // alternate screen, the character sets, the scroll region) with the
    // visible cursor; every update after that is the writer's.
    curs_set(1);
    take_sequences();
    set_raw_input();
    term.columns = COLS;
    term.rows = LINES;
    choose_colours();
    choose_glyphs(utf8);
    build_emergency_reset();
    prepare_key_decoder(utf8);
    install_device_hooks();
    erase();
    return true;
}

namespace {

// A sequence of the entry curses has read, kept without padding for the
// writer (term.sequence_texts holds it).
const char* capability(const char* name)
{
    char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1) || term.sequence_count == std::size(term.sequence_texts))
        return nullptr;
    std::string& kept = term.sequence_texts[term.sequence_count++];
    kept = without_padding(s);
    return kept.c_str();
}

std::string format_sequence(const char* sequence, int first, int second)
{
    const char* s = tiparm(sequence, first, second);
    return s != nullptr ? without_padding(s) : "";
}

// The writer's sequences and flags by terminfo name, one row each.
struct SequenceRow {
    const char* TerminalSequences::*sequence;
    const char* capability;
};
constexpr SequenceRow sequence_rows[] = {
    {&TerminalSequences::cursor_address, "cup"}, {&TerminalSequences::scroll_region, "csr"},
    {&TerminalSequences::scroll_reverse, "ri"},  {&TerminalSequences::scroll_forward, "ind"},
    {&TerminalSequences::clear_to_end, "el"},    {&TerminalSequences::clear_all, "clear"},
    {&TerminalSequences::plain, "sgr0"},         {&TerminalSequences::bold, "bold"},
    {&TerminalSequences::underline, "smul"},     {&TerminalSequences::reverse, "rev"},
    {&TerminalSequences::foreground, "setaf"},   {&TerminalSequences::background, "setab"},
    {&TerminalSequences::bell, "bel"},
};
static_assert(std::size(sequence_rows) <= sizeof(TerminalState::sequence_texts) / sizeof(std::string),
              "room for every sequence taken");
struct FlagRow {
    bool TerminalSequences::*flag;
    const char* capability;
};
constexpr FlagRow flag_rows[] = {
    {&TerminalSequences::auto_margins, "am"},
    {&TerminalSequences::newline_glitch, "xenl"},
    {&TerminalSequences::erase_in_colour, "bce"},
};

void take_sequences()
{
    TerminalSequences& q = term.sequences;
    q = TerminalSequences{};
    term.sequence_count = 0;
    q.format = format_sequence;
    for (const SequenceRow& row : sequence_rows)
        q.*row.sequence = capability(row.capability);
    for (const FlagRow& row : flag_rows)
        q.*row.flag = tigetflag(row.capability) > 0;
    writer_forget(&term.writer);
    term.writer.out.reserve(size_t{1} << 16);
}

// Bytes exactly as typed, no echo, no translation by curses or the line
// discipline.
void set_raw_input()
{
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    intrflush(stdscr, FALSE);
    // Curses makes no updates, but its first refresh after a give-back
    // (terminal_resume) should not look for typed-ahead keys either: the
    // presenter looks, once, before it draws (look_at_terminal).
    typeahead(-1);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    curs_set(1);
    // Bytes exactly as typed: Enter stays CR, Ctrl-J stays LF, Ctrl-S and
    // Ctrl-Q reach the program, bit 7 is kept.
    struct termios t;
    if (tcgetattr(STDIN_FILENO, &t) == 0) {
        t.c_iflag &= ~tcflag_t(ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF);
        tcsetattr(STDIN_FILENO, TCSANOW, &t);
        def_prog_mode();
    }
}

void prepare_key_decoder(bool utf8)
{
    const char* name = termname();
    term.linux_console = name && std::strncmp(name, "linux", 5) == 0;
    key_decoder_reset(&term.decoder);
    key_decoder_set_utf8(utf8);
    register_terminfo_keys();
    term.keyboard_requests_due = true;
}

// The device and the program's exit reach the terminal through these.
void install_device_hooks()
{
    device_backend.detect = terminal_detect;
    device_backend.wait_input = terminal_wait_input;
    device_backend.bell = terminal_bell;
    device_discard_keys();
    device_reset_grid();
    term.presented_changes = screen_change_count - 1;  // the first wait draws

    program_exit_hook = terminal_restore;
    program_resume_hook = terminal_resume;
    if (!term.exit_handler_registered) {
        term.exit_handler_registered = true;
        std::atexit(restore_for_exit);
    }
}

}  // namespace

void terminal_restore()
{
    if (!give_back.curses_active)
        return;
    await_terminal_answers();
    if (term.bell_pending) {
        term.bell_pending = false;
        beep();
    }
    give_back.curses_active = 0;
    give_keyboard_back();
    endwin();
}

void terminal_resume()
{
    if (give_back.curses_active)
        return;
    reset_prog_mode();
    give_back.curses_active = 1;
    // Curses takes the terminal again (the alternate screen) at its first
    // refresh after endwin; then the writer repaints everything, at the size
    // the terminal may have been given meanwhile.
    refresh();
    take_terminal_size();
    present(true);
    give_back.modified_keys_asked = 1;
    send_to_terminal(modified_keys_on, sizeof modified_keys_on - 1);
    if (term.progressive_keys_known) {
        give_back.progressive_keys_pushed = 1;
        send_to_terminal(progressive_keys_push, sizeof progressive_keys_push - 1);
    }
}

void end_on_hangup_or_terminate()
{
    // Unsaved work is written out first, while everything is still in
    // place. Nothing may cut the save short: further requests to end wait
    // until the program has ended (and so never arrive).
    sigset_t requests;
    request_signals(&requests);
    sigprocmask(SIG_BLOCK, &requests, nullptr);
    if (program_hangup_hook) {
        void (*save)() = program_hangup_hook;
        program_hangup_hook = nullptr;
        save();
    }
    terminal_restore();
    program_exit(1);
}
