// Editing with page preview on near the end of a long document: Enter and
// a join move every page end below them, so the window's marks are drawn
// again from the changed line down each time.
#include <benchmark/benchmark.h>

#include "bench/bench_documents.h"

#include "platform/setup_record.h"
#include "screen/text_window.h"
#include "tests/support/scenario.h"
#include "text/cursor_movement.h"
#include "text/line_store.h"
#include "text/typing.h"
#include "text/view.h"

namespace {

void BM_EnterAndJoinWithPreviewAtTheEnd(benchmark::State& state)
{
    scenario_start();
    fill_prose_document(100000);
    // The settings are the program's, shared with the benchmarks that run
    // after this one: they are given back as they were.
    const auto saved_setup = setup;
    setup.page_preview = 1;
    setup.insert_mode = 1;
    setup.line_spacing = 2;
    LineRecord* line = move_lines(first_line, 100000 - 12);
    go_to(line, 10);
    update_screen();
    for (auto _ : state) {
        enter_key();      // splits the line at column 10
        backspace_key();  // and joins it again
    }
    state.SetItemsProcessed(state.iterations() * 2);
    setup = saved_setup;
}
BENCHMARK(BM_EnterAndJoinWithPreviewAtTheEnd)->Unit(benchmark::kMicrosecond);

}  // namespace
