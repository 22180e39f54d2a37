// Change All of a common word, and Find of an absent string, in a 10 MB
// document of ~60-character lines.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "app/settings.h"
#include "commands/search.h"
#include "files/document_file.h"
#include "files/text_stream.h"
#include "platform/headless_backend.h"
#include "text/line_store.h"

namespace {

constexpr size_t document_bytes = 10u << 20;

const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog",
                             "and", "then", "the", "rest", "of", "a", "document", "goes", "on"};

// The program's state in a fresh folder, and the 10 MB document file.
const std::string& search_document()
{
    static std::string name;
    if (!name.empty())
        return name;
    char pattern[] = "/tmp/quillet-search-bench-XXXXXX";
    static std::string dir;
    dir = mkdtemp(pattern);
    std::atexit([] { std::filesystem::remove_all(dir); });
    if (chdir(dir.c_str()) != 0)
        std::abort();
    setenv("PATH", dir.c_str(), 1);
    headless_install(80, false);
    program_exit_throws = true;
    startup_prepare();
    std::string text;
    unsigned seed = 7;
    while (text.size() < document_bytes) {
        std::string line;
        while (line.size() < 55) {
            seed = seed * 1103515245u + 12345u;
            line += words[(seed >> 16) % (sizeof words / sizeof words[0])];
            line += ' ';
        }
        line.pop_back();
        text += line + "\r\n";
    }
    name = dir + "/search.txt";
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::abort();
    close(fd);
    return name;
}

void load_search_document()
{
    const std::string& name = search_document();
    reset_document(2);
    TextStream* s = open_document_stream(name.c_str(), "r");
    if (s == nullptr)
        std::abort();
    read_document(name.c_str(), s, 0);
}

void BM_ChangeAllCommonWord(benchmark::State& state)
{
    long replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        load_search_document();
        state.ResumeTiming();
        change_from(0, first_line, 0, "the", "THE");
        state.PauseTiming();
        // Every "the" became "THE", which the lower-case pattern still matches.
        int column = 0;
        replaced = 0;
        for (LineRecord* line = first_line; (line = find_from(line, &column, "the")) != nullptr; column++)
            replaced++;
        state.ResumeTiming();
    }
    state.counters["replacements"] = static_cast<double>(replaced);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document_bytes));
}
BENCHMARK(BM_ChangeAllCommonWord)->Unit(benchmark::kMillisecond);

void BM_FindAbsentString(benchmark::State& state)
{
    load_search_document();
    for (auto _ : state) {
        int column = 0;
        LineRecord* found = find_from(first_line, &column, "zebra");
        if (found != nullptr)
            std::abort();
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document_bytes));
}
BENCHMARK(BM_FindAbsentString)->Unit(benchmark::kMillisecond);

}  // namespace
