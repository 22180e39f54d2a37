// Background printing: while the program waits for a key, the spool file
// goes to the print device one byte at a time, the keyboard looked at
// before each byte. Copies, the pause for the next single sheet, and the
// end of the job.
#include "files/background_print.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/print_device.h"
#include "files/text_stream.h"
#include "platform/device.h"
#include "platform/key_input.h"
#include "screen/message_line.h"
#include "text/line_store.h"

TextStream* spool_stream;
PrintDevice* printer_stream;
int copies_left;

namespace {

constexpr int pause_mark = 0x13;
constexpr const char* printer_problem = "Problem printing file.  Check your printer.";

bool sending;                   // the spool file is being sent
bool pause_pending;             // a pause mark was read; the pause follows once the device has the page
bool failure_reported;          // the job's printer problem has been posted
PrintDevice* closing_printer;   // a finished job's device, still taking its last bytes

// The spool file this job created, held open from its creation to the
// job's end so that the job reads back what it wrote; and its identity,
// to tell whether QL.SPF still names it when the job ends.
int spool_fd = -1;
dev_t spool_device;
ino_t spool_inode;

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

void report_printer_problem()
{
    if (!failure_reported)
        post_message(printer_problem);
    failure_reported = true;
}

// One step of closing the finishing device. True when it is done.
bool finish_printer_step()
{
    if (closing_printer == nullptr)
        return true;
    int r = print_device_close_step(closing_printer);
    if (r == 0)
        return false;
    closing_printer = nullptr;
    if (r < 0)
        report_printer_problem();
    return true;
}

void printing_failed()
{
    report_printer_problem();
    end_printing();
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
    const int w = screen_device.columns >= 1 && screen_device.columns <= max_screen_columns
                      ? screen_device.columns
                      : max_screen_columns;
    const int first_row = message_row();
    ScreenCell saved[2][max_screen_columns];
    for (int r = first_row; r <= screen_rows; r++)
        std::memcpy(saved[r - first_row], grid_cells[r - 1], sizeof(ScreenCell) * static_cast<size_t>(w));
    const int row = output_row;
    const int column = output_column;
    const int hardware_row = cursor_row;
    const int hardware_column = cursor_col;
    const char* const format = format_next;
    const int format_column = format_start_column;
    const bool reversed = screen_device.reversed;

    put_char(0x07);
    show_text("Insert next printer sheet and press Ctrl-Enter to continue...");
    for (;;) {
        int k = read_key();
        if (k == 0) {
            read_key();   // an extended key: its scan code goes with it
            continue;
        }
        if (k == 0x0A)
            break;
    }

    for (int r = first_row; r <= screen_rows; r++)
        put_cells(r - 1, 0, 1, w, saved[r - first_row]);
    if (reversed)
        reverse_video_on();
    else
        reverse_video_off();
    format_next = format;
    format_start_column = format_column;
    output_row = row;
    output_column = column;
    set_cursor(hardware_row + 1, hardware_column + 1);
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
    for (;;) {
        if (key_ready())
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
                return;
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
                return;
            }
            if (!print_device_has_room(printer_stream, 2)) {
                wait_for_printer();
                continue;
            }
        }
        int b = stream_get(spool_stream);
        if (b < 0) {
            if (spool_stream->failed) {
                printing_failed();
                return;
            }
            if (--copies_left > 0) {
                if (!rewind_spool()) {
                    printing_failed();
                    return;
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
            return;
        }
    }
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
