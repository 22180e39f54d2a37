// Printing: preparing a 10 MB document with a header, a footer and bold
// text into QL.SPF (document MB/s), and the spool bytes per second that
// print_some sends to a file device. Each runs on the headless keyboard,
// whose look for a key costs nothing, (on 1 MB, to stay short) with a
// keyboard that makes one poll() system call per look, and (on 10 MB) with
// the terminal back end's looks: paced by busy_look_skipped on the real
// clock, a poll() when one is due. The program looks at the keyboard
// before every byte. BM_CopySpoolFile is the reference: the spool file
// copied as cp copies it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_documents.h"
#include "files/background_print.h"
#include "files/print_preparation.h"
#include "platform/busy_look.h"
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

BusyLookPacer bench_pacer;

// The same, as often as the terminal back end looks.
void paced_polling_wait(int timeout_ms)
{
    if (!busy_look_skipped(&bench_pacer, timeout_ms, busy_clock_us))
        polling_wait(timeout_ms);
}

// How the program's looks at the keyboard are answered (range(0)).
enum Keyboard { headless = 0, poll_per_look = 1, paced_as_terminal = 2 };

// The program started in a fresh folder, printing to out.prn, with a
// document of about `bytes` bytes and the keyboard of the kind given: ~60-character lines, every fourth with
// a bold word. Returns the document's size in bytes.
size_t start_with_document(size_t bytes, int64_t keyboard)
{
    bench_start_program();
    if (keyboard != headless) {
        if (idle_pipe[0] < 0 && pipe(idle_pipe) != 0)
            std::abort();
        bench_pacer = BusyLookPacer{};
        device_backend.wait_input = keyboard == poll_per_look ? polling_wait : paced_polling_wait;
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
            chars_of_bytes(text, edit_buffer);
            buffer_dirty++;
            write_back(cursor_line, nullptr);
        } else if (append_line(make_line_of_bytes(text)) == nullptr) {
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
    size_t bytes = start_with_document(static_cast<size_t>(state.range(1)) << 20, state.range(0));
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
// range(0): 1 for a poll() per look at the keyboard, 2 for the terminal's
// pacing of its looks; range(1): MB of text.
BENCHMARK(BM_PreparePrinting)
    ->ArgNames({"poll_per_look", "MB"})
    ->Args({0, 10})
    ->Args({1, 1})
    ->Args({2, 10})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_PrintSomeToFile(benchmark::State& state)
{
    start_with_document(static_cast<size_t>(state.range(1)) << 20, state.range(0));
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
    ->Args({2, 10})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The spool file of 10 MB of text copied to another file in blocks of
// 128 KiB, as cp copies it.
void BM_CopySpoolFile(benchmark::State& state)
{
    start_with_document(size_t(10) << 20, headless);
    if (prepare_printing() != 1)
        std::abort();
    size_t spool = spool_size();
    std::vector<char> block(128 << 10);
    for (auto _ : state) {
        int from = open(spool_file_name, O_RDONLY);
        int to = open("copy.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (from < 0 || to < 0)
            std::abort();
        ssize_t n;
        while ((n = read(from, block.data(), block.size())) > 0)
            if (write(to, block.data(), size_t(n)) != n)
                std::abort();
        close(from);
        close(to);
    }
    end_printing();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * spool));
}
BENCHMARK(BM_CopySpoolFile)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
