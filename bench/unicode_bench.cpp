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
// A full 10 MiB text makes 160 chunks of this size.
constexpr size_t chunk_bytes = 64u << 10;

// Built on the first call and kept; the benchmarks fetch it before their timed loops, so building
// it is not measured.
const std::string& ascii_text()
{
    static std::string text;
    if (text.empty()) {
        unsigned seed = 11;
        while (text.size() < text_bytes)
            text += prose_line(&seed) + "\r\n";
        // The last line usually overshoots; in ASCII every byte is a whole character, so any cut
        // leaves valid text.
        text.resize(text_bytes);
    }
    return text;
}

const std::string& foreign_text()
{
    static std::string text;
    if (text.empty()) {
        unsigned seed = 13;
        while (text.size() < text_bytes)
            text += foreign_line(&seed) + "\r\n";
        // Cut at a character boundary so that the text stays valid.
        size_t end = text_bytes;
        // text[end] is the first byte dropped. While it is a continuation byte (10xxxxxx), the cut
        // would split a character, so it moves back to that character's lead byte: a three-byte
        // character starting at text_bytes - 1 moves the cut back by one.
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
    // Counts the real size, as the cut can leave the second text a few bytes short of text_bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ValidWhole)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Utf8CheckChunks(benchmark::State& state)
{
    const std::string& text = text_of(static_cast<int>(state.range(0)));
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    state.SetLabel(state.range(0) == 0 ? "ASCII prose, 64 KiB chunks" : "mostly beyond ASCII, 64 KiB chunks");
    for (auto _ : state) {
        // One check carries over all the chunks of a pass, since a chunk may end inside a
        // character; the verdict comes only from utf8_check_end.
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
