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

std::string bench_folder;

}  // namespace

const std::string& bench_start_program()
{
    if (bench_folder.empty()) {
        char pattern[] = "/tmp/quillet-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        bench_folder = pattern;
        std::atexit([] { std::filesystem::remove_all(bench_folder); });
    }
    if (chdir(bench_folder.c_str()) != 0)
        std::abort();
    setenv("PATH", bench_folder.c_str(), 1);
    headless_install(80, false);
    program_exit_throws = true;
    startup_prepare();
    return bench_folder;
}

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

std::string prose_file(const std::string& name, size_t bytes, unsigned seed)
{
    if (bench_folder.empty())
        bench_start_program();
    std::string path = bench_folder + "/" + name;
    if (access(path.c_str(), F_OK) == 0)
        return path;
    std::string text;
    text.reserve(bytes + 100);
    while (text.size() < bytes)
        text += prose_line(&seed) + "\r\n";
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
        LineRecord* line = make_line(text);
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
