// Printing: preparing a 10 MB document with a header, a footer and bold
// text into QL.SPF (document MB/s), and the spool bytes per second that
// print_some sends to a file device. Each runs on the headless keyboard,
// whose look for a key costs nothing, and (on 1 MB, to stay short) with a
// keyboard that makes one poll() system call per look, as the terminal
// back end does: the program looks at the keyboard before every byte.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_documents.h"
#include "files/background_print.h"
#include "files/print_preparation.h"
#include "platform/device.h"
#include "platform/headless_backend.h"
#include "platform/setup_record.h"
#include "text/line_store.h"

namespace {

int idle_pipe[2] = {-1, -1};

// A look at an idle keyboard through the kernel.
void polling_wait(int timeout_ms)
{
    pollfd p = {idle_pipe[0], POLLIN, 0};
    poll(&p, 1, timeout_ms < 0 ? 0 : timeout_ms);
}

// The program started in a fresh folder, printing to out.prn, with a
// document of about `bytes` bytes: ~60-character lines, every fourth with
// a bold word. Returns the document's size in bytes.
size_t start_with_document(size_t bytes, bool polling)
{
    bench_start_program();
    if (polling) {
        if (idle_pipe[0] < 0 && pipe(idle_pipe) != 0)
            std::abort();
        device_backend.wait_input = polling_wait;
    }
    std::strcpy(setup.print_device, "out.prn");
    std::strcpy(setup.header_text, "Quarterly report, page \x15");
    std::strcpy(setup.footer_text, "- \x15 -");
    document_typestyle = Typestyle::bold;

    size_t total = 0;
    unsigned seed = 1;
    long n = 0;
    while (total < bytes) {
        std::string line = prose_line(&seed);
        unsigned char text[256];
        size_t length = line.size();
        std::memcpy(text, line.c_str(), length + 1);
        // Every fourth line starts with bold words (those that begin before
        // column 10).
        for (size_t i = 0; n % 4 == 0 && i < length; i++) {
            if (text[i] == ' ') {
                if (i >= 10)
                    break;
                continue;
            }
            text[i] |= 0x80;
        }
        if (n == 0) {
            load_line(cursor_line);
            std::memcpy(edit_buffer, text, length + 1);
            buffer_dirty++;
            write_back(cursor_line, nullptr);
        } else if (append_line(make_line(text)) == nullptr) {
            std::abort();
        }
        total += length + 2;  // as a file: CR LF
        n++;
    }
    set_cursor_line(first_line);
    document_modified = false;
    return total;
}

size_t spool_size()
{
    struct stat st;
    return stat(spool_file_name, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

void BM_PreparePrinting(benchmark::State& state)
{
    size_t bytes = start_with_document(static_cast<size_t>(state.range(1)) << 20, state.range(0) != 0);
    size_t spool = 0;
    for (auto _ : state) {
        if (prepare_printing() != 1)
            std::abort();
        state.PauseTiming();
        spool = spool_size();
        end_printing();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["spool_MB"] = static_cast<double>(spool) / (1 << 20);
}
// range(0): 1 for a poll() per look at the keyboard; range(1): MB of text.
BENCHMARK(BM_PreparePrinting)
    ->ArgNames({"poll_per_look", "MB"})
    ->Args({0, 10})
    ->Args({1, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_PrintSomeToFile(benchmark::State& state)
{
    start_with_document(static_cast<size_t>(state.range(1)) << 20, state.range(0) != 0);
    size_t spool = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Printing over the last printout would ask first.
        unlink("out.prn");
        if (prepare_printing() != 1)
            std::abort();
        spool = spool_size();
        state.ResumeTiming();
        print_some();
        if (print_job_running())
            std::abort();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * spool));
}
BENCHMARK(BM_PrintSomeToFile)
    ->ArgNames({"poll_per_look", "MB"})
    ->Args({0, 10})
    ->Args({1, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
