// The whole word processor on the headless screen, fed any key codes.
//
// Input: two bytes of options, then key codes, one byte each (codes of
// 0x80 and above are extended keys, as next_key gives them; 0x7F, a code
// no terminal key gives, and the byte after it type a character beyond
// ASCII from a table of kinds: accented, capital, CJK, emoji, combining,
// typographic, the sigmas).
//   options[0] bit 0     40-column screen      bit 1  colour
//              bit 2     the real QL.OVL with its help pages (when built)
//              bits 3-4  memory pool of 16 MiB, 256 KiB, 32 KiB or 4 KiB
//   options[1] bits 0-1  the document named on the command line: none, a
//                        sample with typestyles, tabs and a settings
//                        trailer, or the same sample marked by the spelling
//                        checker and handed back (the correction mode)
//              bit 2     insert mode and word wrap on
//              bit 3     the default menu delay (menus are then not drawn
//                        while keys are typed ahead)
//              bit 4     Remember off
//              bit 5     every step takes the texts kept at the seam over
//                        (as big commands' steps do), however few
//
// The main loop is run here as app/main_loop.cpp runs it, so that after
// every command the line store's invariants can be checked: the document
// has a line, every record's size matches its text, the pool's books
// balance. At the end, undoing every step must give back the document the
// history started from, and redoing them the document the keys left. Once the input's keys are used up, Esc keys follow until the
// program is back in its main loop, and the run ends there.
//
// The program runs in a scratch directory with a PATH that leads nowhere
// (File Spelling finds no SPELL.EXE, printing no spooler); the file guard
// keeps every file it touches inside that directory and starts no program.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "files/background_print.h"
#include "files/text_stream.h"
#include "platform/device.h"
#include "platform/headless_backend.h"
#include "platform/key_input.h"
#include "platform/program_exit.h"
#include "platform/setup_record.h"
#include "screen/text_window.h"
#include "tests/fuzz/file_guard.h"
#include "tests/fuzz/fuzz_program.h"
#include "text/typing.h"
#include "text/undo_history.h"

namespace {

constexpr uint32_t capacities[4] = {0, 256 * 1024, 32 * 1024, 4 * 1024};
// Esc keys that follow the input's own keys.
constexpr int closing_escapes = 32;

std::vector<uint8_t> real_overlay;

// A short document: bold runs, leading tabs, a line wider than the screen,
// paragraphs and empty lines.
const char sample_text[] =
    "\tQuillet \\<sample\\> document\n"
    "\n"
    "The quick brown fox jumps over the lazy dog. The quick brown fox jumps over the lazy dog again.\n"
    "A \\<bold\\> word, a backslash \\ and a tab\there.\n"
    "\n"
    "        Indented by blanks, then a long line follows that runs well past the right margin of "
    "every screen, so the view has to shift sideways to show all of it.\n"
    "Last line without a line end";

std::vector<uint8_t> sample_document(bool marked, bool remember, const std::vector<uint8_t>& record)
{
    std::string text = sample_text;
    if (marked) {
        // As the checker leaves it: a mark in front of each questionable word.
        std::string m;
        for (size_t i = 0; i < text.size(); i++) {
            if ((text.compare(i, 5, "quick") == 0 || text.compare(i, 4, "bold") == 0 ||
                 text.compare(i, 4, "Last") == 0))
                m.push_back('\x10');
            m.push_back(text[i]);
        }
        text = m;
    }
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0x1A);
    if (remember || marked) {
        SetupRecord r;
        std::memcpy(&r, record.data(), sizeof r);
        r.saved_line = 3;
        r.saved_column = 10;
        if (marked)
            r.spelling_state = 0x11;
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        bytes.insert(bytes.end(), p, p + sizeof r);
    }
    return bytes;
}

// Key bytes not yet read by the program.
int keys_left()
{
    return headless_script_bytes() + device_queued_key_bytes() + (screen_device.held_key_present ? 1 : 0);
}

void check_state(const char* when)
{
    fuzz_require(fuzz_line_store_consistent(), when);
    fuzz_require(cursor_row >= 0 && cursor_row < screen_height() && cursor_col >= 0 &&
                     cursor_col < screen_device.columns,
                 "the cursor stays on the screen");
}

// Undoing every step gives back the document the history started from,
// and redoing as many the document the keys left. Not checked when the
// bound dropped steps or memory could not hold an undone text.
void check_undo_all(const std::vector<std::string>& start)
{
    if (!undo_history_state.copy_valid || undo_history_state.dropped != 0)
        return;
    close_undo_step();
    const std::vector<std::string> end = fuzz_document_lines();
    const size_t done = undo_count();
    while (undo_count() > 0)
        if (!undo_step())
            return;
    fuzz_require(fuzz_document_lines() == start, "undoing every step gives back the starting document");
    check_state("the line store is consistent after undoing every step");
    while (undo_count() < done)
        if (!redo_step())
            return;
    fuzz_require(fuzz_document_lines() == end, "redoing the steps gives back the document the keys left");
    check_state("the line store is consistent after redoing the steps");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::ifstream in(QUILLET_BIN_DIR "/QL.OVL", std::ios::binary);
    real_overlay.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (real_overlay.size() < 850)
        real_overlay.clear();
    file_guard_set_directory(fuzz_scratch_dir());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t screen_options = data[0];
    const uint8_t start_options = data[1];
    static const uint32_t characters[] = {0xE9,   0xC9,   0x4E2D, 0x1F600, 0x0301, 0x2019, 0x201C, 0x2014,
                                          0x03C3, 0x03C2, 0x03A3, 0xDF,    0x1E9E, 0xFF21, 0x00A0, 0x0430};
    std::vector<int> keys;
    for (size_t i = 2; i < size; i++) {
        if (data[i] == 0x7F && i + 1 < size) {
            keys.push_back(char_key(characters[data[++i] % (sizeof characters / sizeof characters[0])]));
            continue;
        }
        keys.push_back(data[i] == 0 ? 0x80 : data[i]);
    }
    for (int i = 0; i < closing_escapes; i++)
        keys.push_back(0x1B);

    fuzz_enter_scratch();
    std::vector<uint8_t> record = fuzz_setup_record();
    {
        SetupRecord r;
        std::memcpy(&r, record.data(), sizeof r);
        if (start_options & 4) {
            r.insert_mode = 1;
            r.word_wrap = 1;
        }
        if (start_options & 8)
            r.menu_delay = 500;
        if (start_options & 16)
            r.remember_setup = 0;
        std::memcpy(record.data(), &r, sizeof r);
    }
    std::vector<uint8_t> overlay;
    if ((screen_options & 4) && !real_overlay.empty()) {
        overlay = real_overlay;
        std::memcpy(overlay.data() + overlay.size() - record.size(), record.data(), record.size());
    } else {
        overlay = fuzz_bare_overlay(record);
    }
    fuzz_write_file("QL.OVL", overlay.data(), overlay.size());

    std::vector<std::string> args = {"quillet"};
    const int document = start_options & 3;
    if (document == 1 || document == 2) {
        std::vector<uint8_t> bytes = sample_document(document == 2, !(start_options & 16), record);
        if (document == 1) {
            fuzz_write_file("SAMPLE.TXT", bytes.data(), bytes.size());
            args.push_back("SAMPLE.TXT");
        } else {
            fuzz_write_file("MARKED.TXT", bytes.data(), bytes.size());
            args.push_back("MARKED.TXT");
            args.push_back("SAMPLE.TXT");
        }
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    fuzz_reset_program(screen_options & 1 ? 40 : 80, screen_options & 2, capacities[(screen_options >> 3) & 3]);
    headless_queue_keys(keys);
    file_guard_on = true;
    bool exhausted = false;
    std::vector<std::string> history_start;
    // False while the history began before the main loop (the correction
    // mode starts it), from a document not seen here.
    bool start_known = false;
    try {
        startup_prepare();
        check_state("start-up leaves a consistent line store");
        startup_document(static_cast<int>(args.size()), argv.data());
        check_state("the start-up document leaves a consistent line store");
        start_known = !undo_history_state.copy_valid;
        if (start_options & 32)
            undo_history_state.adopt_at = 0;
        for (;;) {
            update_screen();
            check_state("the line store is consistent after every command");
            if (keys_left() <= closing_escapes && !key_pending && macro_state != MacroState::playing)
                break;
            const int i = next_command();
            // A new history takes the document as it is at the boundary.
            if (!undo_history_state.copy_valid) {
                history_start = fuzz_document_lines();
                start_known = true;
            }
            run_key_command(i);
        }
        // Printing happens while the keyboard is idle: let it run.
        for (int n = 0; n < 100 && print_job_running(); n++)
            print_some();
    } catch (const HeadlessInputExhausted&) {
        exhausted = true;
    } catch (const ProgramExit&) {
    }
    file_guard_on = false;
    if (!exhausted) {
        check_state("the line store is consistent at the end");
        if (start_known)
            check_undo_all(history_start);
    }
    fuzz_leave_scratch();
    return 0;
}
