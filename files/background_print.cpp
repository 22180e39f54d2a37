// Background printing: while the program waits for a key, the spool file
// goes to the print device one byte at a time, the keyboard looked at
// before each byte. Copies, the pause for the next single sheet, and the
// end of the job.
#include "files/background_print.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/print_device.h"
#include "files/text_stream.h"
#include "platform/device.h"
#include "platform/key_input.h"
#include "screen/message_line.h"
#include "screen/open_screens.h"
#include "text/line_store.h"

BackgroundPrintState background_print_state;

void reset_background_print_state()
{
    BackgroundPrintState& s = background_print_state;
    stream_discard(s.spool_stream);
    print_device_abandon(s.printer_stream);
    print_device_abandon(s.closing_printer);
    if (s.spool_fd >= 0)
        close(s.spool_fd);
    s = BackgroundPrintState{};
}

namespace {

constexpr int pause_mark = 0x13;
constexpr const char* printer_problem = "Problem printing file.  Check your printer.";
constexpr const char* sheet_pause_message = "Insert next printer sheet and press Ctrl-Enter to continue...";

bool& sending = background_print_state.sending;
bool& pause_pending = background_print_state.pause_pending;
bool& failure_reported = background_print_state.failure_reported;
bool& failure_pending = background_print_state.failure_pending;
bool& problem_to_show = background_print_state.problem_to_show;
PrintDevice*& closing_printer = background_print_state.closing_printer;
int& spool_fd = background_print_state.spool_fd;
dev_t& spool_device = background_print_state.spool_device;
ino_t& spool_inode = background_print_state.spool_inode;

bool names_spool_file(const struct stat& st)
{
    return st.st_dev == spool_device && st.st_ino == spool_inode;
}

// Closes the job's hold on the spool file and removes the name QL.SPF
// when it is still that file (something else may have been put there
// since, by the user or by another Quillet).
void remove_spool_file()
{
    if (spool_fd < 0)
        return;
    struct stat st;
    if (lstat(spool_file_name, &st) == 0 && names_spool_file(st))
        unlink(spool_file_name);
    close(spool_fd);
    spool_fd = -1;
}

// The cells a row of the screen has.

// Posts the job's printer problem, once per job: the device's own words
// (the spooler's message) when it has some, cut to what the message row
// shows between the blanks around a message, else the generic problem.
void report_printer_problem(const char* device_message)
{
    failure_pending = false;
    if (failure_reported)
        return;
    failure_reported = true;
    problem_to_show = true;
    if (device_message == nullptr || device_message[0] == 0) {
        post_message(printer_problem);
        return;
    }
    char text[print_message_size];
    const size_t room = static_cast<size_t>(screen_width() - 2);
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(std::min(room, sizeof text - 1)), device_message);
    post_message(text);
}

// One step of closing the finishing device. True when it is done.
bool finish_printer_step()
{
    if (closing_printer == nullptr)
        return true;
    char problem[print_message_size];
    int r = print_device_close_step(closing_printer, problem, sizeof problem);
    if (r == 0)
        return false;
    closing_printer = nullptr;
    if (r < 0)
        report_printer_problem(problem);
    else if (failure_pending)
        report_printer_problem(nullptr);
    return true;
}

// The job cannot go on. What went wrong is told once the device is closed,
// since only then has the spooler said all it has to say.
void printing_failed()
{
    failure_pending = true;
    if (printer_stream == nullptr && closing_printer == nullptr)
        report_printer_problem(nullptr);
    end_printing();
}

// The message rows as they are, and the output state around them, so that
// whatever borrows the rows (the sheet pause, a problem shown at once)
// can put back a menu or prompt that is waiting for a key untouched.
struct MessageRows {
    int first_row;
    int width;
    int height;
    ScreenCell cells[2][max_screen_columns];
    int output_row;
    int output_column;
    int cursor_row;
    int cursor_column;
    const char* format;
    int format_column;
    bool reversed;
    bool message_shown;
};

void save_message_rows(MessageRows* m)
{
    m->width = screen_width();
    m->height = screen_height();
    m->first_row = message_row();
    for (int r = m->first_row; r <= screen_height(); r++)
        std::memcpy(m->cells[r - m->first_row], grid_cells[r - 1], sizeof(ScreenCell) * static_cast<size_t>(m->width));
    m->output_row = output_row;
    m->output_column = output_column;
    m->cursor_row = cursor_row;
    m->cursor_column = cursor_col;
    m->format = format_next;
    m->format_column = format_start_column;
    m->reversed = screen_device.reversed;
    m->message_shown = message_shown;
}

void restore_message_rows(const MessageRows& m)
{
    if (m.width != screen_width() || m.height != screen_height()) {
        // The screen took a new size meanwhile: the rows saved are of the
        // old one, and what they showed is drawn anew instead.
        redraw_whole_screen();
        return;
    }
    for (int r = m.first_row; r <= screen_height(); r++)
        put_cells(r - 1, 0, 1, m.width, m.cells[r - m.first_row]);
    if (m.reversed)
        reverse_video_on();
    else
        reverse_video_off();
    format_next = m.format;
    format_start_column = m.format_column;
    output_row = m.output_row;
    output_column = m.output_column;
    message_shown = m.message_shown;
    set_cursor(m.cursor_row + 1, m.cursor_column + 1);
}

// A problem found while the user is idle is shown at once, as a posted
// message is shown (bell, reverse video), not after some unrelated key:
// it stays on the message row until the next key, which is left for
// whoever waits for it, and the rows are then put back as they were (a
// menu or prompt that was waiting carries on).
void show_problem_now()
{
    MessageRows saved;
    save_message_rows(&saved);
    show_pending_message();
    {
        const OpenScreen shown([](void*) { redraw_shown_message(); }, nullptr);
        unread_key(read_key());
    }
    restore_message_rows(saved);
}

// Waits a little for the device to take data, giving way to a key at once.
void wait_for_printer()
{
    key_ready_within(print_retry_ms);
}

bool rewind_spool()
{
    if (lseek(spool_stream->fd, 0, SEEK_SET) != 0)
        return false;
    spool_stream->next = 0;
    spool_stream->fill = 0;
    spool_stream->at_end = false;
    return true;
}

// The pause for the next single sheet. Only Ctrl-Enter goes on; any other
// key is lost. The message rows, the output position and the cursor are
// put back as they were, so a menu or prompt that was waiting for a key
// carries on untouched.
void sheet_pause()
{
    MessageRows saved;
    save_message_rows(&saved);
    put_char(0x07);
    show_text(sheet_pause_message);
    {
        const OpenScreen shown([](void*) { show_text(sheet_pause_message); }, nullptr);
        for (;;) {
            int k = read_key();
            if (k == 0) {
                read_key();  // an extended key: its scan code goes with it
                continue;
            }
            if (k == 0x0A)
                break;
        }
    }
    restore_message_rows(saved);
}

// The bytes a printing run stops before: the pause mark, which waits for
// the next sheet.
struct SpoolStops {
    bool table[256] = {};
    SpoolStops()
    {
        table[pause_mark] = true;
    }
};
const SpoolStops spool_stops;

// The steps of print_some.
void print_steps()
{
    for (;;) {
        if (key_ready() || screen_device.size_pending)
            return;
        if (!sending) {
            if (finish_printer_step())
                return;
            wait_for_printer();
            continue;
        }
        if (pause_pending) {
            // The page must be out before the user changes the sheet.
            int f = print_device_flush(printer_stream);
            if (f < 0) {
                printing_failed();
                continue;
            }
            if (f == 0) {
                wait_for_printer();
                continue;
            }
            pause_pending = false;
            sheet_pause();
            continue;
        }
        if (!print_device_has_room(printer_stream, 2)) {
            if (print_device_flush(printer_stream) < 0) {
                printing_failed();
                continue;
            }
            if (!print_device_has_room(printer_stream, 2)) {
                wait_for_printer();
                continue;
            }
        }
        // A run of bytes up to the next pause mark goes at once, as far as
        // the buffer has room; the keyboard is looked at between runs, not
        // for every byte (a run is at most a buffer's worth, a few
        // hundred microseconds of work).
        const unsigned char* run = nullptr;
        const uint32_t length = stream_take_run(spool_stream, spool_stops.table, background_print_state.run_most, &run);
        if (length > 0) {
            const int taken = print_device_put_run(printer_stream, run, length);
            if (taken < 0) {
                printing_failed();
                continue;
            }
            // What the buffer had no room for is read again next time.
            spool_stream->next -= length - static_cast<uint32_t>(taken);
            if (taken > 0)
                continue;
        }
        int b = stream_get(spool_stream);
        if (b < 0) {
            if (spool_stream->failed) {
                printing_failed();
                continue;
            }
            if (--copies_left > 0) {
                if (!rewind_spool()) {
                    printing_failed();
                    continue;
                }
                continue;
            }
            end_printing();
            continue;
        }
        if (b == pause_mark) {
            pause_pending = true;
            continue;
        }
        if (print_device_put(printer_stream, b) < 0) {
            printing_failed();
            continue;
        }
    }
}

}  // namespace

bool print_job_running()
{
    return sending || closing_printer != nullptr;
}

bool print_job_under_way()
{
    return sending;
}

bool printer_finishing()
{
    return closing_printer != nullptr;
}

void abandon_printer()
{
    print_device_abandon(closing_printer);
    closing_printer = nullptr;
}

TextStream* create_spool_file()
{
    remove_spool_file();
    struct stat st;
    if (lstat(spool_file_name, &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            errno = EEXIST;
            return nullptr;
        }
        if (unlink(spool_file_name) != 0)
            return nullptr;
    }
    // O_EXCL with O_NOFOLLOW: whatever appears under the name after the
    // look above makes the creation fail instead of being written.
    int fd = open(spool_file_name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    int kept = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        const int error = kept < 0 ? errno : EEXIST;
        if (kept >= 0)
            close(kept);
        close(fd);
        errno = error;
        return nullptr;
    }
    spool_fd = kept;
    spool_device = st.st_dev;
    spool_inode = st.st_ino;
    TextStream* s = stream_attach(fd, stream_write | stream_binary);
    if (s == nullptr) {
        close(fd);
        remove_spool_file();
        errno = EMFILE;
    }
    return s;
}

bool start_sending_spool()
{
    if (spool_fd < 0)
        return false;
    int fd = fcntl(spool_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return false;
    }
    spool_stream = stream_attach(fd, stream_read | stream_binary);
    if (spool_stream == nullptr) {
        close(fd);
        return false;
    }
    if (copies_left < 1)
        copies_left = 1;
    sending = true;
    pause_pending = false;
    failure_reported = false;
    failure_pending = false;
    return true;
}

void end_printing()
{
    if (spool_stream != nullptr) {
        stream_discard(spool_stream);
        spool_stream = nullptr;
    }
    remove_spool_file();
    sending = false;
    pause_pending = false;
    copies_left = 0;
    if (printer_stream != nullptr) {
        // A device still finishing an earlier job cannot be waited for
        // any longer: the new one takes its place.
        if (closing_printer != nullptr)
            abandon_printer();
        closing_printer = printer_stream;
        printer_stream = nullptr;
        finish_printer_step();
    }
}

void print_some()
{
    problem_to_show = false;
    print_steps();
    if (problem_to_show && !key_ready())
        show_problem_now();
    problem_to_show = false;
}

void print_while_idle()
{
    if (print_job_running())
        print_some();
}

void install_print_hooks()
{
    key_input_hooks.while_idle = print_while_idle;
    line_store_hooks.print_job_running = print_job_running;
}
