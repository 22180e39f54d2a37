/*
 * Loads and saves the fixed-size settings record kept at the end of QL.OVL and of documents, and
 * reads the help-page table stored just before it. Reading goes through one checked path that
 * accepts a record only when it is complete and carries the signature; the result then replaces
 * the global setup or is merged into it. Saving first puts the cursor's place into setup, then
 * writes the record at an offset from the file's end. When QL.OVL cannot be opened for writing, a
 * copy is made in the user's settings folder and written instead.
 */
#include "commands/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands/menu.h"
#include "platform/device.h"
#include "platform/path_search.h"
#include "platform/program_exit.h"
#include "platform/regular_file.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "text/line_store.h"

OverlayState overlay_state;

void reset_overlay_state()
{
    // help_page_offsets is a reference into this object, so assigning in place clears the offsets
    // seen through that name too.
    overlay_state = OverlayState{};
}

namespace {

constexpr const char* bad_overlay_message = "\aBad overlay file.  Try again using a backup copy.\n";
constexpr const char* overlay_name = "QL.OVL";
constexpr const char* document_settings_question = "This document brings its own macros and print device. Use them? ";
constexpr const char* signature = "QL1.04";

// True only when all size bytes arrived. A short read is continued where it stopped, and end of
// file before the last byte counts as failure.
bool read_exactly(int fd, void* buffer, size_t size)
{
    size_t got = 0;
    auto* p = static_cast<unsigned char*>(buffer);
    while (got < size) {
        ssize_t n = read(fd, p + got, size - got);
        // A signal that interrupts the call before any data moved is no error; the same part is
        // tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool write_exactly(int fd, const void* buffer, size_t size)
{
    size_t done = 0;
    auto* p = static_cast<const unsigned char*>(buffer);
    while (done < size) {
        ssize_t n = write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int read_settings_trailer(int fd, SetupRecord* record)
{
    if (fd < 0)
        return 0;
    // The scratch buffer is larger than the record and zeroed, so the
    // signature comparison always finds a terminating NUL.
    unsigned char scratch[1024] = {};
    // On a file shorter than the record the seek lands before its start and fails, so such a file
    // simply has no trailer.
    bool valid = lseek(fd, -setup_record_size, SEEK_END) >= 0 && read_exactly(fd, scratch, setup_record_size) &&
                 std::strcmp(reinterpret_cast<const char*>(scratch), signature) == 0;
    close(fd);
    if (!valid)
        return 0;
    std::memcpy(record, scratch, setup_record_size);
    return 1;
}

int load_settings_trailer(int fd)
{
    SetupRecord record;
    if (!read_settings_trailer(fd, &record))
        return 0;
    setup = record;
    return 1;
}

namespace {

bool same_output_and_keys(const SetupRecord& a, const SetupRecord& b)
{
    // Device names are compared up to their NUL, so leftover bytes behind it raise no question;
    // the macro tables are compared byte for byte.
    return std::strncmp(a.print_device, b.print_device, sizeof a.print_device) == 0 &&
           std::memcmp(a.macro_starts, b.macro_starts, sizeof a.macro_starts) == 0 &&
           std::memcmp(a.macro_pool, b.macro_pool, sizeof a.macro_pool) == 0;
}

}  // namespace

void take_document_settings(const SetupRecord& record, bool trusted)
{
    SetupRecord taken = record;
    if (!trusted && !same_output_and_keys(record, setup)) {
        // The menu numbers its answers from 0, so 1 is Yes. No and a cancelled question both put
        // the values in force back into the copy before setup is assigned.
        if (ask_yes_no(document_settings_question, "No Yes") != 1) {
            std::memcpy(taken.print_device, setup.print_device, sizeof taken.print_device);
            std::memcpy(taken.macro_starts, setup.macro_starts, sizeof taken.macro_starts);
            std::memcpy(taken.macro_pool, setup.macro_pool, sizeof taken.macro_pool);
        }
        restore_message_line();
    }
    setup = taken;
}

int open_overlay_file(int flags, bool* refused)
{
    if (refused != nullptr)
        *refused = false;
    char own[program_path_size];
    bool has_own = user_folder(UserPlace::settings, own, sizeof own);
    // O_NONBLOCK keeps the open itself from waiting on a pipe, since the file's kind can only be
    // checked once it is open.
    int fd = open_on_path(overlay_name, flags | O_NONBLOCK | O_NOCTTY, has_own ? own : nullptr);
    if (fd < 0)
        return -1;
    fd = keep_regular_file(fd);
    if (fd < 0 && refused != nullptr)
        *refused = true;
    return fd;
}

void load_overlay()
{
    bool refused = false;
    load_settings_trailer(open_overlay_file(O_RDONLY, &refused));
    if (refused) {
        // Treated as missing: the built-in settings, no help pages.
        post_message("Not a regular file: QL.OVL");
        return;
    }

    // A missing QL.OVL gives true here, so start-up goes on with the settings it has; only a file
    // too short or unreadable ends the program.
    if (!load_help_page_table()) {
        print_format("%s");
        print_arg(bad_overlay_message);
        // The + 1 skips the bell character at the front of the message.
        std::strcpy(exit_message, bad_overlay_message + 1);
        program_exit(0);
    }
}

bool load_help_page_table()
{
    int fd = open_overlay_file(O_RDONLY);
    if (fd < 0)
        return true;
    int k = wide_screen() ? 2 : 1;
    uint16_t table[60];
    // Two tables of 60 two-byte offsets, 120 bytes each, lie before the record. The narrow one (k
    // = 1) starts 120 bytes before the record, the wide one (k = 2) 240 bytes before it.
    const bool read = lseek(fd, -(k * 120 + setup_record_size), SEEK_END) >= 0 && read_exactly(fd, table, sizeof table);
    close(fd);
    // Copied only after a full read, so a failure leaves the earlier offsets whole.
    if (read)
        std::memcpy(help_page_offsets, table, sizeof table);
    return read;
}

namespace {

// Makes the user's own QL.OVL, help pages and all, as a copy of the one
// found, for when that one cannot be written (an installed copy belongs to
// root). The copy is written under a temporary name and renamed, so that a
// copy cut short is never taken for the real one. Returns it open for
// writing, or -1.
int make_user_overlay()
{
    int from = open_overlay_file(O_RDONLY);
    if (from < 0)
        return -1;
    char folder[program_path_size];
    char path[program_path_size];
    char temporary[program_path_size];
    // snprintf returns the length the full text needs, so a result of the buffer's size or more
    // means a path was cut off.
    if (!make_user_folder(UserPlace::settings, folder, sizeof folder) ||
        std::snprintf(path, sizeof path, "%s/%s", folder, overlay_name) >= static_cast<int>(sizeof path) ||
        std::snprintf(temporary, sizeof temporary, "%s.new", path) >= static_cast<int>(sizeof temporary)) {
        close(from);
        return -1;
    }
    // A leftover from an interrupted copy would make the O_EXCL open below fail.
    unlink(temporary);
    int to = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool copied = to >= 0;
    unsigned char block[8192];
    while (copied) {
        ssize_t n = read(from, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            copied = n == 0;
            break;
        }
        copied = write_exactly(to, block, static_cast<size_t>(n));
    }
    close(from);
    // Some write errors are reported only by close, so it must succeed before the rename.
    if (to >= 0 && close(to) != 0)
        copied = false;
    if (!copied || rename(temporary, path) != 0) {
        unlink(temporary);
        return -1;
    }
    return open(path, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

void store_cursor_place()
{
    long line = line_number(cursor_line);
    setup.saved_line = static_cast<int16_t>(line > 32767 ? 32767 : line);
    setup.saved_column = static_cast<int16_t>(cursor_column);
}

int save_settings(const char* name, int32_t position)
{
    store_cursor_place();

    int result = 1;
    int fd = -1;
    bool overlay = std::strcmp(name, overlay_name) == 0;
    if (!overlay) {
        // With Remember off a document gets no record, and that counts as success.
        if (setup.remember_setup == 0) {
            restore_message_line();
            return 1;
        }
        fd = keep_regular_file(open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    } else {
        bool refused = false;
        fd = open_overlay_file(O_WRONLY, &refused);
        // A QL.OVL refused as not a regular file is not replaced by a copy; the save fails
        // instead.
        if (fd < 0 && !refused)
            fd = make_user_overlay();
        if (fd < 0) {
            post_message("QL.OVL not present or writable -- unable to save!");
            restore_message_line();
            return 0;
        }
    }
    // position counts from the file's end: -setup_record_size overwrites the last record, 0
    // appends one.
    if (fd < 0 || lseek(fd, position, SEEK_END) < 0 || !write_exactly(fd, &setup, setup_record_size)) {
        post_message("File write error (setup info)!");
        result = 0;
    }
    // The result test keeps a failed write from being reported twice.
    if (fd >= 0 && close(fd) != 0 && result == 1) {
        post_message("File write error (setup info)!");
        result = 0;
    }
    restore_message_line();
    return result;
}

int clear_hand_off_flag(const char* name)
{
    int fd = keep_regular_file(open(name, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd < 0)
        return 0;
    SetupRecord record;
    off_t size = lseek(fd, 0, SEEK_END);
    // read_settings_trailer closes what it is given, so it gets a duplicate. Both share one file
    // offset, which is why the record's place is sought again from size before writing.
    if (!read_settings_trailer(dup(fd), &record) || !(record.spelling_state & hand_off_flag)) {
        close(fd);
        return 0;
    }
    bool done;
    if (record.spelling_state & hand_off_remember) {
        record.spelling_state = 0;
        done = lseek(fd, size - setup_record_size, SEEK_SET) >= 0 && write_exactly(fd, &record, setup_record_size);
    } else {
        done = ftruncate(fd, size - setup_record_size) == 0;
    }
    if (close(fd) != 0)
        done = false;
    return done ? 1 : 0;
}
