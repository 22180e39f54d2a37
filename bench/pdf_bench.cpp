// PDF output: a 1,000-page document (56,000 lines of prose with a header,
// a footer and bold words, prepared by the real print preparation) printed
// from its spool bytes to a PDF file, in pieces of 512 bytes as background
// printing hands them over; pages per second. Also the virtual line
// printer alone on the same bytes, to show what the drawing costs; and the
// whole way through the program: Begin and background printing to out.pdf.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_documents.h"
#include "files/background_print.h"
#include "files/line_printer.h"
#include "files/pdf_output.h"
#include "files/print_preparation.h"
#include "platform/setup_record.h"
#include "text/line_store.h"

namespace {

constexpr long document_pages = 1000;
constexpr size_t piece = 512;

// The program started with a document of `pages` pages of 56 lines of
// prose, with a header, a footer and bold words, printing to `device`.
void load_document_of_pages(long pages, const char* device)
{
    bench_start_program();
    std::strcpy(setup.print_device, device);
    std::strcpy(setup.header_text, "Quarterly report, page \x15");
    std::strcpy(setup.footer_text, "- \x15 -");
    document_typestyle = Typestyle::bold;
    unsigned seed = 1;
    const long lines = pages * setup.body_lines;
    for (long n = 0; n < lines; n++) {
        std::string line = prose_line(&seed);
        unsigned char text[256];
        std::memcpy(text, line.c_str(), line.size() + 1);
        // Every fourth line starts with a bold word.
        for (size_t i = 0; n % 4 == 0 && i < line.size() && text[i] != ' '; i++)
            text[i] |= 0x80;
        if (n == 0) {
            load_line(cursor_line);
            chars_of_bytes(text, edit_buffer);
            buffer_dirty++;
            write_back(cursor_line, nullptr);
        } else if (append_line(make_line_of_bytes(text)) == nullptr) {
            std::abort();
        }
    }
}

// The spool of a document of `pages` pages, made once.
const std::string& spool_of_pages(long pages)
{
    static std::string spool;
    if (!spool.empty())
        return spool;
    load_document_of_pages(pages, "out.prn");
    if (prepare_printing() != 1)
        std::abort();
    FILE* f = std::fopen(spool_file_name, "rb");
    if (f == nullptr)
        std::abort();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        spool.append(buffer, n);
    std::fclose(f);
    end_printing();
    return spool;
}

long peak_rss_kb()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_PdfThousandPages(benchmark::State& state)
{
    const std::string& spool = spool_of_pages(document_pages);
    const std::string path = bench_start_program() + "/out.pdf";
    const uint8_t* data = reinterpret_cast<const uint8_t*>(spool.data());
    long pages = 0;
    for (auto _ : state) {
        PdfResult r;
        PdfOutput* out = pdf_output_create(path.c_str(), {paper_letter, "Benchmark", nullptr}, &r);
        if (out == nullptr)
            std::abort();
        for (size_t i = 0; i < spool.size(); i += piece)
            if (pdf_output_feed(out, data + i, std::min(piece, spool.size() - i)).status != pdf_ok)
                std::abort();
        pages = pdf_output_pages(out);
        if (pdf_output_finish(out).status != pdf_ok)
            std::abort();
    }
    struct stat st;
    stat(path.c_str(), &st);
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * document_pages), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = static_cast<double>(st.st_size) / (1 << 20);
    state.counters["peak_rss_MB"] = static_cast<double>(peak_rss_kb()) / 1024;
}
BENCHMARK(BM_PdfThousandPages)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same document printed by the program: File Print Device out.pdf,
// Begin, and background printing on an idle keyboard (a look at the
// headless keyboard before every byte) until the file is closed.
void BM_PdfThousandPagesThroughBackgroundPrinting(benchmark::State& state)
{
    load_document_of_pages(document_pages, "out.pdf");
    struct stat st = {};
    for (auto _ : state) {
        state.PauseTiming();
        // Printing over the last printout would ask first.
        unlink("out.pdf");
        if (prepare_printing() != 1)
            std::abort();
        state.ResumeTiming();
        print_some();
        if (print_job_running())
            std::abort();
    }
    if (stat("out.pdf", &st) != 0 || st.st_size == 0)
        std::abort();
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * document_pages), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = static_cast<double>(st.st_size) / (1 << 20);
    state.counters["peak_rss_MB"] = static_cast<double>(peak_rss_kb()) / 1024;
}
BENCHMARK(BM_PdfThousandPagesThroughBackgroundPrinting)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_LinePrinterThousandPages(benchmark::State& state)
{
    const std::string& spool = spool_of_pages(document_pages);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(spool.data());
    std::vector<PrintedPage> pages;
    for (auto _ : state) {
        LinePrinter p;
        line_printer_start(&p, pdf_columns(paper_letter));
        long count = 0;
        for (size_t i = 0; i < spool.size(); i += piece) {
            line_printer_feed(&p, data + i, std::min(piece, spool.size() - i), &pages);
            count += static_cast<long>(pages.size());
            pages.clear();
        }
        line_printer_finish(&p, &pages);
        count += static_cast<long>(pages.size());
        pages.clear();
        if (count != document_pages)
            std::abort();
    }
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * document_pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LinePrinterThousandPages)->Unit(benchmark::kMillisecond);

}  // namespace
