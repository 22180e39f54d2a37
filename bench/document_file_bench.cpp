// Reading and writing documents of 1, 10 and 100 MiB (lines of about 60
// characters), next to a plain copy of the same file: read(2)/write(2) in
// large blocks, as cp does, without and with the fsync the document writer
// does before it renames the new file into place. The reading reports the
// pool's counted bytes of lines and the process's resident memory, now and
// at its peak, in MiB, and fails where the document did not fit. A 10 MiB
// document of UTF-8 that is mostly beyond ASCII (foreign_line) is read and
// written too: its lines take the wide record form. Run one benchmark a
// process (--benchmark_filter) for a peak that is its own.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_documents.h"
#include "files/document_file.h"
#include "files/text_stream.h"
#include "platform/headless_backend.h"
#include "screen/message_line.h"
#include "text/document_name.h"
#include "text/line_store.h"
#include "text/memory_pool.h"

namespace {

// The bench folder (the program started there once).
const std::string& bench_directory()
{
    static const std::string& dir = bench_start_program();
    return dir;
}

// A document file of about `bytes` bytes of ~60-character lines.
std::string document_file(size_t bytes)
{
    bench_directory();
    return prose_file("doc" + std::to_string(bytes) + ".txt", bytes, 1);
}

size_t file_size(const std::string& name)
{
    int fd = open(name.c_str(), O_RDONLY);
    off_t n = lseek(fd, 0, SEEK_END);
    close(fd);
    return static_cast<size_t>(n);
}

// The process's resident memory now (from /proc/self/statm), in bytes.
size_t resident_bytes()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long size = 0, resident = 0;
    if (f == nullptr)
        return 0;
    if (std::fscanf(f, "%lu %lu", &size, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return resident * static_cast<size_t>(sysconf(_SC_PAGE_SIZE));
}

// The process's peak resident memory so far (VmHWM), in bytes.
size_t peak_resident_bytes()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return 0;
    char line[256];
    unsigned long kib = 0;
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "VmHWM: %lu kB", &kib) == 1)
            break;
    std::fclose(f);
    return kib * 1024;
}

void read_whole(const std::string& name)
{
    reset_document(DocumentReset::erase);
    TextStream* s = open_document_stream(name.c_str(), "r");
    if (s == nullptr)
        std::abort();
    read_document(name.c_str(), s, 0);
}

void read_and_count(benchmark::State& state, const std::string& name)
{
    for (auto _ : state)
        read_whole(name);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_size(name)));
    if (std::strcmp(pending_message, "Out of Memory!") == 0)
        state.SkipWithError("the document did not fit in the pool");
    constexpr double mib = 1024.0 * 1024.0;
    state.counters["pool_MiB"] = static_cast<double>(pool_line_bytes()) / mib;
    state.counters["rss_MiB"] = static_cast<double>(resident_bytes()) / mib;
    state.counters["peak_rss_MiB"] = static_cast<double>(peak_resident_bytes()) / mib;
}

void BM_ReadDocument(benchmark::State& state)
{
    read_and_count(state, document_file(static_cast<size_t>(state.range(0)) << 20));
}
BENCHMARK(BM_ReadDocument)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// A document file of `mib` MiB of foreign_line's UTF-8.
std::string foreign_document_file(size_t mib)
{
    bench_directory();
    return prose_file("foreign" + std::to_string(mib) + ".txt", mib << 20, 1, true);
}

void BM_ReadForeignDocument(benchmark::State& state)
{
    read_and_count(state, foreign_document_file(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_ReadForeignDocument)->Arg(10)->Unit(benchmark::kMillisecond);

// Writes the document file `name`, read once, over and over as written.txt.
void write_and_count(benchmark::State& state, const std::string& name)
{
    read_whole(name);
    std::string out = bench_directory() + "/written.txt";
    std::strcpy(document_name, out.c_str());
    for (auto _ : state) {
        TextStream* s = open_document_stream(document_name, "w");
        if (s == nullptr || write_document(s) != 1)
            std::abort();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_size(out)));
}

void BM_WriteDocument(benchmark::State& state)
{
    write_and_count(state, document_file(static_cast<size_t>(state.range(0)) << 20));
}
BENCHMARK(BM_WriteDocument)->Arg(1)->Arg(10)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_WriteForeignDocument(benchmark::State& state)
{
    write_and_count(state, foreign_document_file(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_WriteForeignDocument)->Arg(10)->UseRealTime()->Unit(benchmark::kMillisecond);

// The baseline: the same file copied in 128 KB blocks; range(1) 1 adds the
// fsync that makes the copy as safe as the document writer's.
void BM_CopyFile(benchmark::State& state)
{
    std::string name = document_file(static_cast<size_t>(state.range(0)) << 20);
    std::string out = bench_directory() + "/copied.txt";
    std::vector<char> block(128 * 1024);
    for (auto _ : state) {
        int in = open(name.c_str(), O_RDONLY);
        int to = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (ssize_t n; (n = read(in, block.data(), block.size())) > 0;)
            if (write(to, block.data(), static_cast<size_t>(n)) != n)
                std::abort();
        if (state.range(1) != 0)
            fsync(to);
        close(in);
        close(to);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_size(name)));
}
BENCHMARK(BM_CopyFile)
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({1, 1})
    ->Args({10, 1})
    ->Args({100, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
