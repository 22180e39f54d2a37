// Editing at full speed through the real main loop on the headless screen:
// typing into a wrapped paragraph, pasting a large buffer many times, and
// stepping word by word across a long document.
#include <benchmark/benchmark.h>

#include "bench/bench_documents.h"

#include <string>

#include "platform/headless_backend.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "tests/support/scenario.h"
#include "text/cursor_movement.h"
#include "text/cut_paste.h"
#include "text/line_store.h"
#include "text/repeat_count.h"
#include "text/view.h"

namespace {

void BM_TypeIntoWrappedParagraph(benchmark::State& state)
{
    scenario_start();
    setup.word_wrap = 1;
    setup.insert_mode = 1;
    std::string script;
    for (int i = 0; i < 10000; i++)
        script.push_back(i % 7 == 6 ? ' ' : static_cast<char>('a' + i % 26));
    for (auto _ : state) {
        state.PauseTiming();
        reset_document(DocumentReset::erase);
        scenario_queue(script);
        state.ResumeTiming();
        scenario_run_loop();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TypeIntoWrappedParagraph)->Unit(benchmark::kMillisecond);

void BM_PasteThousandLinesTenTimes(benchmark::State& state)
{
    scenario_start();
    for (auto _ : state) {
        state.PauseTiming();
        fill_prose_document(1000);
        repeat_count = 1000;
        dup_command();
        set_cursor_line(first_line);
        repeat_count = 10;
        state.ResumeTiming();
        paste_command();
    }
}
BENCHMARK(BM_PasteThousandLinesTenTimes)->Unit(benchmark::kMillisecond);

void BM_WordRightAcrossHundredThousandLines(benchmark::State& state)
{
    scenario_start();
    fill_prose_document(100000);
    for (auto _ : state) {
        state.PauseTiming();
        set_cursor_line(first_line);
        cursor_column = 0;
        state.ResumeTiming();
        // Nine words a line: 9999 steps at a time, as a repeat count allows.
        for (int pass = 0; pass < 90; pass++) {
            repeat_count = 9999;
            word_right();
        }
    }
}
BENCHMARK(BM_WordRightAcrossHundredThousandLines)->Unit(benchmark::kMillisecond);

}  // namespace
