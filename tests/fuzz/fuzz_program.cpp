/*
 * Runs the word processor inside a process that handles many inputs, giving each input an emptied
 * directory, a reset program and a document read from memory. A target enters the scratch
 * directory, writes its overlay there, resets the program, lets start-up run, then reads documents
 * and checks the line store between steps, and leaves at the end. The directory paths, the saved
 * PATH and the descriptor of the first directory are shared state that outlives one input. A
 * broken rule prints its name, removes the scratch directories and aborts.
 */
#include "tests/fuzz/fuzz_program.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/main_loop.h"
#include "commands/paragraph_format.h"
#include "commands/search.h"
#include "commands/settings_file.h"
#include "files/background_print.h"
#include "files/document_file.h"
#include "files/file_menu.h"
#include "files/text_stream.h"
#include "platform/device.h"
#include "platform/headless_backend.h"
#include "platform/key_input.h"
#include "platform/program_exit.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "text/cursor_movement.h"
#include "text/document_name.h"
#include "text/line_store.h"
#include "text/memory_pool.h"
#include "text/repeat_count.h"
#include "text/view.h"

namespace {

// Empty means not made yet: fuzz_scratch_dir tests this to create both directories, and
// remove_scratch to do nothing on a second call.
std::string scratch;
std::string nowhere;  // an empty directory: the PATH while inside
std::string saved_path;
int home_fd = -1;  // the directory the process started in

std::string make_temp_dir(const char* pattern)
{
    // mkdtemp writes the chosen name over the X's, so it needs a writable copy of the pattern.
    std::string p = pattern;
    if (mkdtemp(p.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    return p;
}

void empty_directory(const std::string& dir)
{
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        std::string p = dir + "/" + e->d_name;
        struct stat st;
        // lstat does not follow links, so a symbolic link to a directory is unlinked itself and
        // its target is left alone.
        if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            rmdir(p.c_str());
        else
            unlink(p.c_str());
    }
    closedir(d);
}

void remove_scratch()
{
    if (scratch.empty())
        return;
    empty_directory(scratch);
    rmdir(scratch.c_str());
    rmdir(nowhere.c_str());
    scratch.clear();
}

// Covers a normal process exit. The object is declared after the path strings, so it is destroyed
// before them and can still read them.
struct ScratchCleanup {
    ~ScratchCleanup()
    {
        remove_scratch();
    }
} scratch_cleanup;

}  // namespace

void fuzz_require(bool ok, const char* rule)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz: broken rule: %s\n", rule);
    // abort runs no static destructors, so ScratchCleanup would not do this.
    remove_scratch();
    std::abort();
}

namespace {

bool in_chain(const LineRecord* line, const LineRecord* p)
{
    for (; p != nullptr; p = p->next)
        if (p == line)
            return true;
    return false;
}

// Counted bytes of a chain's records; reports the first malformed one.
uint64_t chain_bytes(const char* name, const LineRecord* p)
{
    uint64_t bytes = 0;
    // The bound on n ends the walk even when damaged links form a loop. A malformed record is
    // reported and the walk goes on.
    for (long n = 1; p != nullptr && n < 10000000; p = p->next, n++) {
        // Reading stops one past the longest permitted line, so a text without its NUL is not
        // followed further. The size must cover header, text and NUL: 5 characters need
        // line_header_size + 6.
        size_t length = strnlen(reinterpret_cast<const char*>(p->text), max_line_length + 1);
        if (p->size != line_header_size + length + 1)
            std::fprintf(stderr, "  %s line %ld: size %u for %zu characters\n", name, n, p->size, length);
        bytes += p->size;
    }
    return bytes;
}

void describe_line_store()
{
    // The checks below compare against the document's chain and its cursor line, so without them
    // there is nothing more to describe.
    if (first_line == nullptr || cursor_line == nullptr) {
        std::fprintf(stderr, "  no first line or no cursor line\n");
        return;
    }
    uint64_t bytes = chain_bytes("document", first_line) + chain_bytes("paste buffer", paste_buffer);
    if (spare_line != nullptr)
        bytes += chain_bytes("spare line", spare_line);
    // The line being edited may belong to the document or to the paste buffer; the cursor, top and
    // mark lines must be in the document.
    if (edited_line != nullptr && !in_chain(edited_line, first_line) && !in_chain(edited_line, paste_buffer))
        std::fprintf(stderr, "  the edited line is in no chain\n");
    if (!in_chain(cursor_line, first_line))
        std::fprintf(stderr, "  the cursor line is not in the document\n");
    if (top_line != nullptr && !in_chain(top_line, first_line))
        std::fprintf(stderr, "  the window's top line is not in the document\n");
    if (mark_line != nullptr && !in_chain(mark_line, first_line))
        std::fprintf(stderr, "  the block mark is not in the document\n");
    const size_t length = static_cast<size_t>(text_length(edit_buffer));
    // Every cell from the text's end through index max_line_length must be zero. The first that is
    // not gets printed with up to 15 cells after it, so a stray at column 10 shows columns 10 to
    // 25.
    for (size_t i = length; i <= static_cast<size_t>(max_line_length); i++)
        if (edit_buffer[i] != 0) {
            std::fprintf(stderr, "  the edit buffer holds characters after its end (column %zu):", i);
            for (size_t j = 0; j <= static_cast<size_t>(max_line_length) && j < i + 16; j++)
                std::fprintf(stderr, " %06x", static_cast<unsigned>(edit_buffer[j]));
            std::fprintf(stderr, "\n");
            break;
        }
    // Only a clean buffer must equal its record; a dirty one may hold edits not yet stored.
    if (edited_line != nullptr && buffer_dirty == 0) {
        bool same = record_length(edited_line) == static_cast<int>(length);
        for (int i = 0; same && i < static_cast<int>(length); i++)
            same = record_char(edited_line, i) == edit_buffer[i];
        if (!same)
            std::fprintf(stderr, "  a clean edit buffer differs from its record\n");
    }
    // Document, paste buffer and spare line together must account for all the line bytes the pool
    // counts.
    if (bytes != pool_line_bytes())
        std::fprintf(stderr, "  records add up to %llu bytes, the pool counts %llu\n",
                     static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(pool_line_bytes()));
    std::fprintf(stderr, "  pool: %llu free, %llu line bytes, %llu other bytes, capacity %llu\n",
                 static_cast<unsigned long long>(pool_free_bytes()), static_cast<unsigned long long>(pool_line_bytes()),
                 static_cast<unsigned long long>(pool_other_bytes()),
                 static_cast<unsigned long long>(pool_total_bytes()));
}

}  // namespace

bool fuzz_line_store_consistent()
{
    if (line_store_consistent())
        return true;
    std::fprintf(stderr, "fuzz: the line store is inconsistent:\n");
    describe_line_store();
    return false;
}

const std::string& fuzz_scratch_dir()
{
    if (scratch.empty()) {
        scratch = make_temp_dir("/tmp/quillet-fuzz-XXXXXX");
        nowhere = make_temp_dir("/tmp/quillet-fuzz-path-XXXXXX");
        // Printer output and files the program writes stay private.
        umask(077);
    }
    return scratch;
}

void fuzz_enter_scratch()
{
    const std::string& dir = fuzz_scratch_dir();
    // Opened once, before the first chdir, and kept open, so that leaving returns to the starting
    // directory after every input.
    if (home_fd < 0)
        home_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    empty_directory(dir);
    fuzz_require(chdir(dir.c_str()) == 0, "the scratch directory can be entered");
    const char* path = std::getenv("PATH");
    // Copied into a string because the setenv below may invalidate the pointer getenv gave.
    saved_path = path ? path : "";
    setenv("PATH", nowhere.c_str(), 1);
}

void fuzz_leave_scratch()
{
    setenv("PATH", saved_path.c_str(), 1);
    if (home_fd >= 0 && fchdir(home_fd) != 0)
        std::perror("fchdir");
}

void fuzz_write_file(const std::string& name, const void* data, size_t size)
{
    // A plain name lands in the current directory, so the scratch directory must be entered first.
    // Size 0 still makes an empty file.
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    fuzz_require(fd >= 0, "a scratch file can be made");
    const auto* p = static_cast<const unsigned char*>(data);
    // write may take fewer bytes than asked, so the rest is offered again.
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        fuzz_require(n > 0, "a scratch file can be written");
        p += n;
        size -= static_cast<size_t>(n);
    }
    close(fd);
}

std::vector<uint8_t> fuzz_setup_record()
{
    SetupRecord r = default_setup_record();
    r.menu_delay = 0;
    // Clears the whole field first, so no bytes of the default name remain after the new name's
    // NUL.
    std::memset(r.print_device, 0, sizeof r.print_device);
    std::strcpy(r.print_device, "PRINTER.OUT");
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return {p, p + sizeof r};
}

std::vector<uint8_t> fuzz_bare_overlay(const std::vector<uint8_t>& record)
{
    // The record starts at byte 240, after zeros, and runs to the end of the image.
    std::vector<uint8_t> image(240 + record.size(), 0);
    std::memcpy(image.data() + 240, record.data(), record.size());
    return image;
}

void fuzz_reset_program(int columns, bool colour, uint32_t capacity)
{
    // A print job of the last input is dropped with its files, before the
    // pool that holds their buffers is reset.
    reset_program_state();
    headless_install(columns, colour);
    // The program's ending then reaches the caller as a ProgramExit exception, which a target can
    // catch, and the process lives on for the next input.
    program_exit_throws = true;
    pool_set_capacity(capacity != 0 ? capacity : pool_capacity());
}

int fuzz_read_document(const uint8_t* data, size_t size, int insert, bool take_settings)
{
    int fd = memfd_create("document", MFD_CLOEXEC);
    fuzz_require(fd >= 0, "a memory file can be made");
    for (size_t done = 0; done < size;) {
        ssize_t n = write(fd, data + done, size - done);
        fuzz_require(n > 0, "the memory file takes the document");
        done += static_cast<size_t>(n);
    }
    // Writing left the offset at the end, which the stream would share; reading must start at byte
    // 0.
    lseek(fd, 0, SEEK_SET);
    TextStream* stream = stream_attach(fd, stream_read);
    fuzz_require(stream != nullptr, "a stream is free for the document");
    // The answer to the question a trailer with its own print device or
    // macros brings; dropped when no question came.
    headless_queue_keys({take_settings ? 'Y' : 'N'});
    // The document fuzz target asks is_incomplete_source about this same name, so the two must
    // stay alike.
    int complete = read_document("FUZZ.TXT", stream, insert);
    key_ready();
    device_discard_keys();
    return complete;
}

std::vector<std::string> fuzz_document_lines()
{
    // The strings are copies, so they stay usable after the program is reset and another document
    // is read.
    std::vector<std::string> lines;
    for (LineRecord* l = first_line; l != nullptr; l = l->next)
        lines.emplace_back(line_string(l));
    return lines;
}
