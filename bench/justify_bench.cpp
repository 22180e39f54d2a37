// Justify of a whole 10,000-line document as one command, Esc 9999 A J,
// keyed into the COMMAND menu on the headless screen: 1,000 paragraphs of
// nine lines of prose, each followed by an empty line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/main_loop.h"
#include "platform/headless_backend.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "screen/text_window.h"
#include "text/line_store.h"
#include "text/view.h"

namespace {

constexpr long document_lines = 10000;
constexpr int paragraph_lines = 9;

// Links the records by hand through next, then swaps the finished chain in for the single line
// that the reset left.
void build_document()
{
    reset_document(DocumentReset::erase);
    LineRecord* empty = first_line;
    edited_line = nullptr;
    LineRecord* head = nullptr;
    LineRecord* tail = nullptr;
    for (long i = 0; i < document_lines; ++i) {
        unsigned char text[128] = {};
        // Lines count in tens: i = 0 to 8 get text, i = 9 keeps the zeroed buffer and so becomes
        // the empty line that ends the paragraph.
        if (i % (paragraph_lines + 1) != paragraph_lines)
            std::snprintf(reinterpret_cast<char*>(text), sizeof text,
                          "Line %ld of the text, with words of  several lengths; some end. Others go on", i + 1);
        LineRecord* line = make_line_of_bytes(text);
        if (line == nullptr)
            break;
        if (head == nullptr)
            head = line;
        else
            tail->next = line;
        tail = line;
    }
    // The old line goes only now, and first_line, top_line and cursor_line must all leave it at
    // once, as its record is no longer valid.
    release_line(empty);
    first_line = top_line = cursor_line = head;
    cursor_column = 0;
    first_column = 0;
    load_line(cursor_line);
}

void BM_JustifyWholeDocument(benchmark::State& state)
{
    install_layer_hooks();
    headless_install(80, true);
    window_rows = 24;
    setup = default_setup_record();
    setup.menu_delay = 0;
    reset_document(DocumentReset::start_up);
    long paragraphs = 0;
    for (auto _ : state) {
        // Justify changes the lines, so each pass needs a newly built document, made off the
        // clock.
        state.PauseTiming();
        build_document();
        headless_queue_keys({key::esc, '9', '9', '9', '9', 'a', 'j'});
        state.ResumeTiming();

        // next_command turns the queued keys into an index into the table; reading the keys and
        // running the command are both timed.
        command_table[next_command()]();

        state.PauseTiming();
        paragraphs += document_lines / (paragraph_lines + 1);
        // The run reaches the document's end and the lines end at the margin.
        if (cursor_line->next != nullptr || std::strlen(reinterpret_cast<const char*>(first_line->text)) !=
                                                static_cast<size_t>(setup.right_margin) + 1) {
            // The test counts right_margin from 0: a margin of 64 wants 65 bytes in the first
            // line. SkipWithError does not leave the loop itself, hence the break.
            state.SkipWithError("Justify did not format the whole document");
            break;
        }
        update_screen();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(first_line);
    state.SetItemsProcessed(paragraphs);
}
BENCHMARK(BM_JustifyWholeDocument)->Unit(benchmark::kMillisecond);

}  // namespace
