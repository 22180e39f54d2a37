// Change All of a common word, and Find of an absent string, in a 10 MB
// document of ~60-character lines.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_documents.h"
#include "commands/search.h"
#include "files/document_file.h"
#include "files/text_stream.h"
#include "platform/headless_backend.h"
#include "text/line_store.h"

namespace {

constexpr size_t document_bytes = 10u << 20;

// The program's state in a fresh folder, and the 10 MB document file.
const std::string& search_document()
{
    static std::string name;
    if (name.empty()) {
        bench_start_program();
        name = prose_file("search.txt", document_bytes, 7);
    }
    return name;
}

void load_search_document()
{
    const std::string& name = search_document();
    reset_document(DocumentReset::erase);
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
