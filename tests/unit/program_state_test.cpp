// reset_program_state, which the in-process test runs rely on: after a run
// that leaves every record off its start value, and a print job's spool
// file and device open, each record is back at its start value, nothing stays
// open, and the hooks are at their defaults until start-up fills them in.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "commands/menu.h"
#include "commands/paragraph_format.h"
#include "commands/search.h"
#include "commands/settings_file.h"
#include "files/background_print.h"
#include "files/document_file.h"
#include "files/file_menu.h"
#include "files/print_device.h"
#include "files/print_preparation.h"
#include "files/text_stream.h"
#include "platform/device.h"
#include "platform/key_input.h"
#include "platform/path_search.h"
#include "platform/program_exit.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "tests/support/scenario.h"
#include "text/document_name.h"
#include "text/line_store.h"
#include "text/memory_pool.h"
#include "text/repeat_count.h"
#include "text/undo_history.h"
#include "text/view.h"

namespace {

// The two functions belong together: at_start() must fail after change() and hold again after the
// reset, and the test checks both for each record.
struct RecordCase {
    const char* name;
    std::function<void()> change;  // puts a value no start has
    std::function<bool()> at_start;
};

// Compares the whole record byte by byte, so even leftovers behind the end of a shorter text in it
// count as a difference.
bool setup_at_start()
{
    SetupRecord start = default_setup_record();
    return std::memcmp(&setup, &start, sizeof start) == 0;
}

// The functions capture nothing and look at the program's records when called, so the same table,
// built once, serves before and after the reset.
const std::vector<RecordCase>& record_cases()
{
    static const std::vector<RecordCase> cases = {
        {"device", [] { cursor_row = 7; }, [] { return device_state == DeviceState{}; }},
        {"key input", [] { key_pending = true; }, [] { return key_input_state == KeyInputState{}; }},
        {"macro recorder",
         [] {
             // Changes the state and a byte of the buffer, so the reset has to clear both.
             macro_state = MacroState::recording;
             record_buffer[3] = 'x';
         },
         [] { return macro_recorder == MacroRecorder{}; }},
        {"setup", [] { setup.right_margin = 12; }, setup_at_start},
        {"program folder", [] { std::strcpy(program_folder, "/opt/"); },
         [] { return path_search_state == PathSearchState{}; }},
        {"program exit", [] { std::strcpy(exit_message, "gone"); },
         [] { return program_exit_state == ProgramExitState{}; }},
        {"line store", [] { document_modified = true; }, [] { return line_store_state == LineStoreState{}; }},
        {"window", [] { first_column = 20; }, [] { return window_state == WindowState{}; }},
        {"repeat count", [] { repeat_count = 9; }, [] { return repeat_count_state == RepeatCountState{}; }},
        {"undo history", [] { undo_history_state.saved = 7; }, [] { return undo_history_state == UndoHistoryState{}; }},
        {"document name", [] { std::strcpy(document_name, "letter.txt"); },
         [] { return document_name_state == DocumentNameState{}; }},
        {"message line", [] { menu_shown = true; },
         [] {
             // pending_message is a pointer, so the check asks for an empty text behind it and not
             // for a given address. The output position starts at row 1, column 1, not at 0.
             return message_line_state.output_row == 1 && message_line_state.output_column == 1 &&
                    format_next == nullptr && format_start_column == 1 && !stop_at_percent &&
                    pending_message != nullptr && pending_message[0] == 0 && !message_shown && !menu_shown &&
                    message_line_state.posted_text[0] == 0;
         }},
        {"text window", [] { highlight_attribute = 0x0F00; }, [] { return text_window_state == TextWindowState{}; }},
        {"paragraph format", [] { justify_from_left = 1; },
         [] { return paragraph_format_state == ParagraphFormatState{}; }},
        {"search", [] { std::strcpy(remembered_string, "cat"); }, [] { return search_state == SearchState{}; }},
        {"overlay", [] { help_page_offsets[5] = 500; }, [] { return overlay_state == OverlayState{}; }},
        {"background print", [] { copies_left = 3; }, [] { return background_print_state == BackgroundPrintState{}; }},
        {"print preparation", [] { page_number = 4; },
         [] { return print_preparation_state == PrintPreparationState{}; }},
        {"file menu", [] { std::strcpy(other_file_name, "other.txt"); },
         [] { return file_menu_state == FileMenuState{}; }},
        {"document file", [] { document_file_state.refused_not_regular = true; },
         [] { return document_file_state == DocumentFileState{}; }},
    };
    return cases;
}

}  // namespace

TEST(ProgramState, ResetReturnsEveryRecordToItsStartValue)
{
    // A run that types, marks and cuts, searches and prints into a file,
    // then a print job that is being prepared: its spool file and device
    // are open (and the spool file's buffer is in the pool).
    ScenarioOptions o;
    o.with_overlay = true;
    // The device is set to out.prn with FPD before FPB begins printing, so the run needs no
    // printer.
    run_scenario(o, "one two three<Enter>four five<Up><Home><Esc>BM<Down><Esc>BC"
                    "<Esc>SFtwo<Enter><Esc>FPDout.prn<Enter><Esc>FPB");
    // Both streams are opened directly and not through prepare_printing(), so they are still open
    // when the reset comes.
    spool_stream = create_spool_file();
    printer_stream = print_device_open("out.prn", "QL.SPF");
    // Without these two open, the later check for no open streams would hold even if the reset
    // closed nothing.
    ASSERT_NE(spool_stream, nullptr);
    ASSERT_NE(printer_stream, nullptr);
    // The changes are all made before the first check, so one that puts another record back to its
    // start value shows in the next loop.
    for (const RecordCase& c : record_cases())
        c.change();
    for (const RecordCase& c : record_cases())
        ASSERT_FALSE(c.at_start()) << c.name << " was not changed: the check would prove nothing";

    reset_program_state();

    // EXPECT goes on after a failure, so one run names each record that the reset missed.
    for (const RecordCase& c : record_cases())
        EXPECT_TRUE(c.at_start()) << c.name;
    EXPECT_EQ(streams_open(), 0);
    // Free bytes equal to the capacity mean that nothing is held in the pool any more, the spool
    // file's buffer included.
    EXPECT_EQ(pool_free_bytes(), pool_capacity());
    // The hooks are compared with the program's own functions: one of them still in place would
    // let code after the reset call into the program before start-up has run again.
    EXPECT_NE(key_input_hooks.while_idle, &print_while_idle);
    EXPECT_NE(line_store_hooks.print_job_running, &print_job_running);
    EXPECT_NE(menu_hooks.run_command, &run_command);
    EXPECT_EQ(program_hangup_hook, nullptr);
}

TEST(ProgramState, StartUpAfterAResetIsAsTheFirst)
{
    scenario_start();
    ScenarioResult first = scenario_snapshot();
    // Typed between the two snapshots, so that document and screen are off their start when the
    // reset comes.
    scenario_queue("some text<Enter>");
    scenario_run_loop();

    reset_program_state();
    scenario_start();
    ScenarioResult again = scenario_snapshot();
    EXPECT_EQ(again.rows, first.rows);
    EXPECT_EQ(again.attributes, first.attributes);
    // Equal screens alone could hide text left in the store; a fresh document holds one empty
    // line.
    EXPECT_EQ(document_lines(), std::vector<std::string>{""});
}
