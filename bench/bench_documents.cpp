/*
 * Sets up the program without a terminal and supplies the documents the benchmarks work on.
 * bench_start_program makes one temporary folder per process, and prose_file writes its generated
 * texts there, starting the program itself if no one has. fill_prose_document builds its lines
 * directly in memory instead and needs the program started beforehand. The texts come from a
 * seeded generator, so equal seeds give equal documents from run to run.
 */
#include "bench/bench_documents.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/main_loop.h"
#include "platform/headless_backend.h"
#include "platform/program_exit.h"
#include "text/line_store.h"
#include "text/view.h"

namespace {

const char* const words[] = {"the", "quick", "brown", "fox",  "jumps", "over", "the",      "lazy", "dog",
                             "and", "then",  "the",   "rest", "of",    "a",    "document", "goes", "on"};

// Empty until the first bench_start_program, which is how the functions below tell whether the
// folder exists.
std::string bench_folder;

// Words of Greek, Russian, Chinese and Japanese, and emoji: two to four
// bytes a character, with only the blanks and line ends in ASCII.
const char* const foreign_words[] = {
    "\u03BA\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1",
    "\u03BA\u03CC\u03C3\u03BC\u03B5",
    "\u03BB\u03CC\u03B3\u03BF\u03C2",
    "\u0417\u0434\u0440\u0430\u0432\u0441\u0442\u0432\u0443\u0439\u0442\u0435",
    "\u043C\u0438\u0440",
    "\u0441\u043B\u043E\u0432\u043E",
    "\u0442\u0435\u043A\u0441\u0442",
    "\u4E2D\u6587",
    "\u6587\u5B57\u5904\u7406",
    "\u65E5\u672C\u8A9E",
    "\u3072\u3089\u304C\u306A",
    "\u30AB\u30BF\u30AB\u30CA",
    "\U0001F600",
    "\U0001F389",
    "na\u00EFve",
    "\u0395\u03BB\u03BB\u03AC\u03B4\u03B1",
    "\u041C\u043E\u0441\u043A\u0432\u0430",
    "\u5317\u4EAC",
};

}  // namespace

// May be called again: the folder is kept, while the back end and the start-up steps run anew.
const std::string& bench_start_program()
{
    if (bench_folder.empty()) {
        // An array, because mkdtemp writes the chosen name over the X's.
        char pattern[] = "/tmp/quillet-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        bench_folder = pattern;
        // Registered after bench_folder was constructed, so it runs before that string is
        // destroyed.
        std::atexit([] { std::filesystem::remove_all(bench_folder); });
    }
    if (chdir(bench_folder.c_str()) != 0)
        std::abort();
    // Leaves only this folder on PATH, so that a search along it finds nothing of the machine's
    // own.
    setenv("PATH", bench_folder.c_str(), 1);
    headless_install(80, false);
    program_exit_throws = true;
    startup_prepare();
    return bench_folder;
}

// Adds words until the line has 55 characters, then drops the last blank, which gives 54 to 62.
// The word is picked from the seed's upper bits, as the low bits of such a generator repeat after
// short periods.
std::string prose_line(unsigned* seed)
{
    std::string line;
    while (line.size() < 55) {
        *seed = *seed * 1103515245u + 12345u;
        line += words[(*seed >> 16) % (sizeof words / sizeof words[0])];
        line += ' ';
    }
    line.pop_back();
    return line;
}

std::string foreign_line(unsigned* seed)
{
    std::string line;
    // Counts bytes, not characters: a line of Chinese reaches 100 with far fewer characters than
    // one of Greek.
    while (line.size() < 100) {
        *seed = *seed * 1103515245u + 12345u;
        line += foreign_words[(*seed >> 16) % (sizeof foreign_words / sizeof foreign_words[0])];
        line += ' ';
    }
    line.pop_back();
    return line;
}

std::string prose_file(const std::string& name, size_t bytes, unsigned seed, bool foreign)
{
    if (bench_folder.empty())
        bench_start_program();
    std::string path = bench_folder + "/" + name;
    // A file of this name is reused whatever its size, seed or script, so each different text
    // needs its own name.
    if (access(path.c_str(), F_OK) == 0)
        return path;
    std::string text;
    text.reserve(bytes + 100);
    // Adds whole lines only, so the file can run past bytes by part of a line.
    while (text.size() < bytes)
        text += (foreign ? foreign_line(&seed) : prose_line(&seed)) + "\r\n";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::abort();
    close(fd);
    return path;
}

void fill_prose_document(long count)
{
    reset_document(DocumentReset::erase);
    for (long i = 0; i < count; i++) {
        unsigned char text[] = "A line of ordinary prose with several words in it.";
        LineRecord* line = make_line_of_bytes(text);
        // The first line becomes the start of the document, the window and the cursor's line; the
        // later ones are appended behind it.
        if (i == 0) {
            load_line(nullptr);
            first_line = top_line = cursor_line = line;
        } else {
            append_line(line);
        }
    }
    set_cursor_line(first_line);
    cursor_column = 0;
}
