// The UTF-8 check that decides how a document file is read, over 10 MiB of
// ASCII prose and of text that is mostly beyond ASCII: in one piece, and in
// the 64 KiB chunks a file reader hands it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/bench_documents.h"
#include "platform/unicode.h"

namespace {

constexpr size_t text_bytes = 10u << 20;
constexpr size_t chunk_bytes = 64u << 10;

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

const std::string& ascii_text()
{
    static std::string text;
    if (text.empty()) {
        unsigned seed = 11;
        while (text.size() < text_bytes)
            text += prose_line(&seed) + "\r\n";
        text.resize(text_bytes);
    }
    return text;
}

const std::string& foreign_text()
{
    static std::string text;
    if (text.empty()) {
        unsigned seed = 13;
        std::string line;
        while (text.size() < text_bytes) {
            seed = seed * 1103515245u + 12345u;
            line += foreign_words[(seed >> 16) % (sizeof foreign_words / sizeof foreign_words[0])];
            line += ' ';
            if (line.size() >= 100) {
                line.pop_back();
                text += line + "\r\n";
                line.clear();
            }
        }
        // Cut at a character boundary so that the text stays valid.
        size_t end = text_bytes;
        while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80)
            end--;
        text.resize(end);
    }
    return text;
}

const std::string& text_of(int which)
{
    return which == 0 ? ascii_text() : foreign_text();
}

void BM_Utf8ValidWhole(benchmark::State& state)
{
    const std::string& text = text_of(static_cast<int>(state.range(0)));
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    state.SetLabel(state.range(0) == 0 ? "ASCII prose" : "mostly beyond ASCII");
    for (auto _ : state) {
        bool valid = utf8_valid(bytes, text.size());
        if (!valid)
            std::abort();
        benchmark::DoNotOptimize(valid);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ValidWhole)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Utf8CheckChunks(benchmark::State& state)
{
    const std::string& text = text_of(static_cast<int>(state.range(0)));
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    state.SetLabel(state.range(0) == 0 ? "ASCII prose, 64 KiB chunks" : "mostly beyond ASCII, 64 KiB chunks");
    for (auto _ : state) {
        Utf8Check check;
        utf8_check_start(&check);
        for (size_t at = 0; at < text.size(); at += chunk_bytes)
            utf8_check_chunk(&check, bytes + at, std::min(chunk_bytes, text.size() - at));
        bool valid = utf8_check_end(&check);
        if (!valid)
            std::abort();
        benchmark::DoNotOptimize(valid);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8CheckChunks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
