// Keystroke macros: recording with Esc M, assignment to a function key,
// playback with repeat counts, and the macro pool's removal and
// compaction, including pools that come damaged from a file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/macros.h"
#include "platform/headless_backend.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "tests/support/scenario.h"

namespace {

// The message line of an 80-column screen left of the status line,
// without trailing blanks.
std::string message_row(const ScenarioResult& r)
{
    std::string s = r.rows[24].substr(0, 72);
    while (!s.empty() && (s.back() == ' ' || s.back() == 0))
        s.pop_back();
    return s;
}

std::string macro_text(int slot)
{
    int start = macro_start(slot);
    if (start == 0)
        return "";
    return std::string(reinterpret_cast<const char*>(setup.macro_pool + start),
                       static_cast<size_t>(macro_length(start)));
}

void store_macro(int slot, const std::string& keys, int start)
{
    setup.macro_starts[slot] = static_cast<uint16_t>(start);
    std::memcpy(setup.macro_pool + start, keys.data(), keys.size());
    setup.macro_pool[start + keys.size()] = 0;
}

// Ends a recording of `keys` with the function key of `slot`, as
// macro_key does when the key reaches the command table.
void finish_recording(int slot, const std::string& keys)
{
    macro_state = MacroState::recording;
    std::memset(record_buffer, 0, sizeof record_buffer);
    std::memcpy(record_buffer, keys.data(), keys.size());
    record_buffer[keys.size()] = static_cast<uint8_t>(slot < 10 ? key::f1 + slot : key::shift_f1 + slot - 10);
    macro_position = static_cast<uint16_t>(keys.size() + 1);
    macro_slot = static_cast<uint16_t>(slot);
    assign_macro();
}

// Every pool byte from the end of the used area on must be 0.
bool tail_is_clear()
{
    int u = 1;
    while (u < 255 && setup.macro_pool[u] != 0)
        u += macro_length(u) + 1;
    for (int i = u; i < 255; i++)
        if (setup.macro_pool[i] != 0)
            return false;
    return true;
}

}  // namespace

TEST(MacroRecording, RecordOnShiftF2AndReplay)
{
    scenario_start();
    scenario_queue("<Esc>M");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(message_row(r).substr(0, 71), "Recording keystrokes. Type function key (shifted or not) to end macro.");
    EXPECT_EQ(macro_state, MacroState::recording);

    scenario_queue("abc<S-F2>");
    r = scenario_run_loop();
    EXPECT_EQ(message_row(r).substr(0, 21), "Macro assigned to F12");
    EXPECT_EQ(macro_state, MacroState::idle);
    EXPECT_EQ(+setup.macro_starts[11], 1);
    EXPECT_EQ(macro_text(11), "abc");
    EXPECT_TRUE(tail_is_clear());
    // The keys were carried out while they were recorded.
    EXPECT_EQ(document_lines(), std::vector<std::string>{"abc"});

    scenario_queue("<S-F2>");
    scenario_run_loop();
    EXPECT_EQ(document_lines(), std::vector<std::string>{"abcabc"});
    EXPECT_EQ(macro_state, MacroState::idle);
}

TEST(MacroRecording, FunctionKeyAtOnceClearsTheSlot)
{
    scenario_start();
    store_macro(2, "old", 1);
    store_macro(0, "keep", 5);
    scenario_queue("<Esc>M<F3>");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(message_row(r).substr(0, 10), "F3 cleared");
    EXPECT_EQ(+setup.macro_starts[2], 0);
    // The macro behind the removed one moved down into its place.
    EXPECT_EQ(+setup.macro_starts[0], 1);
    EXPECT_EQ(macro_text(0), "keep");
    EXPECT_TRUE(tail_is_clear());
}

TEST(MacroRecording, PostedMessageEndsTheRecording)
{
    scenario_start();
    // Alt-A belongs to no command: "Not implemented!" ends the recording,
    // so F1 afterwards finds no macro instead of assigning one.
    scenario_queue("<Esc>Mab<Alt-A>cd<F1>");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(macro_state, MacroState::idle);
    EXPECT_EQ(+setup.macro_starts[0], 0);
    EXPECT_EQ(message_row(r), " No macro recorded for this key.");
}

TEST(MacroRecording, StartingAgainDropsTheKeysSoFar)
{
    scenario_start();
    scenario_queue("<Esc>Mxy<Esc>Mz<F4>");
    scenario_run_loop();
    EXPECT_EQ(macro_text(3), "z");
}

TEST(MacroRecording, MenuKeysAreRecordedLikeOtherKeys)
{
    scenario_start();
    // The COMMAND menu opened and cancelled inside the recording: its two
    // Esc keys are part of the macro.
    scenario_queue("<Esc>Mq<Esc><Esc>r<F6>");
    scenario_run_loop();
    EXPECT_EQ(macro_text(5), "q\x1b\x1br");
    scenario_queue("<F6>");
    scenario_run_loop();
    EXPECT_EQ(document_lines(), std::vector<std::string>{"qrqr"});
}

TEST(MacroRecording, LengthLimits)
{
    // The function key is recorded too: 253 keys and the key make the
    // longest macro; 254 fill the record buffer but not the pool; 255 make
    // the function key the 256th key, which ends the recording unassigned.
    struct Case {
        int keys;
        bool assigned;
        const char* message;
    } cases[] = {
        {253, true, "Macro assigned to F1"},
        {254, false, " Not enough room in macro table."},
        {255, false, nullptr},
    };
    for (const Case& c : cases) {
        scenario_start();
        std::string script = "<Esc>M";
        for (int i = 0; i + 1 < c.keys; i += 2)
            script += "a<Bksp>";  // the document stays empty
        if (c.keys % 2)
            script += "a";
        scenario_queue(script + "<F1>");
        ScenarioResult r = scenario_run_loop();
        EXPECT_EQ(macro_state, MacroState::idle) << c.keys;
        EXPECT_EQ(macro_start(0) != 0, c.assigned) << c.keys;
        if (c.assigned) {
            EXPECT_EQ(macro_length(macro_start(0)), c.keys);
        }
        if (c.message != nullptr) {
            EXPECT_EQ(message_row(r), c.message) << c.keys;
        }
        EXPECT_TRUE(tail_is_clear());
    }
}

// A character beyond ASCII is recorded as 0x7F and its UTF-8 bytes, and
// the limits count those bytes: the character is kept whole or the
// recording ends.
TEST(MacroRecording, CharactersBeyondAsciiAreKeptWhole)
{
    scenario_start();
    scenario_queue("<Esc>Mx\xC3\xA9\xF0\x9F\x98\x80<F1>");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(message_row(r).substr(0, 20), "Macro assigned to F1");
    EXPECT_EQ(macro_text(0), "x\x7F\xC3\xA9\x7F\xF0\x9F\x98\x80");

    struct Case {
        int keys_before;  // one-byte keys before the three bytes of e acute
        bool assigned;
        const char* message;
    } cases[] = {
        {250, true, "Macro assigned to F1"},               // 253 bytes: the longest macro
        {251, false, " Not enough room in macro table."},  // 254 bytes and F1 fill the buffer
        {252, false, nullptr},                             // F1 is one byte too many
        {253, false, nullptr},                             // the character does not fit
    };
    for (const Case& c : cases) {
        scenario_start();
        std::string script = "<Esc>M";
        for (int i = 0; i + 1 < c.keys_before; i += 2)
            script += "a<Bksp>";
        if (c.keys_before % 2)
            script += "a";
        scenario_queue(script + "\xC3\xA9<F1>");
        r = scenario_run_loop();
        EXPECT_EQ(macro_state, MacroState::idle) << c.keys_before;
        EXPECT_EQ(macro_start(0) != 0, c.assigned) << c.keys_before;
        if (c.assigned) {
            EXPECT_EQ(macro_length(macro_start(0)), c.keys_before + 3);
            EXPECT_EQ(macro_text(0).substr(static_cast<size_t>(c.keys_before)), "\x7F\xC3\xA9");
        }
        if (c.message != nullptr) {
            EXPECT_EQ(message_row(r), c.message) << c.keys_before;
        }
        EXPECT_TRUE(tail_is_clear());
    }
}

TEST(MacroPlayback, CharactersBeyondAsciiAreTypedOnEveryPass)
{
    scenario_start();
    scenario_queue("<Esc>Mx\xC3\xA9\xE4\xB8\xAD<F1>");
    scenario_run_loop();
    EXPECT_EQ(document_lines(), std::vector<std::string>{"x\xC3\xA9\xE4\xB8\xAD"});
    scenario_queue("<Esc>3<F1>");
    scenario_run_loop();
    std::string want;
    for (int i = 0; i < 4; i++)
        want += "x\xC3\xA9\xE4\xB8\xAD";
    EXPECT_EQ(document_lines(), std::vector<std::string>{want});
    EXPECT_EQ(macro_state, MacroState::idle);
}

TEST(MacroPlayback, NoMacroRecordedForThisKey)
{
    ScenarioResult r = run_scenario({}, "<F7>");
    EXPECT_EQ(message_row(r), " No macro recorded for this key.");
    EXPECT_GE(r.bells, 1);
}

TEST(MacroPlayback, RepeatCountRunsThePasses)
{
    scenario_start();
    store_macro(4, "xy", 1);
    scenario_queue("<Esc>4<F5>");
    scenario_run_loop();
    EXPECT_EQ(document_lines(), std::vector<std::string>{"xyxyxyxy"});
    EXPECT_EQ(macro_state, MacroState::idle);
}

TEST(MacroPlayback, EscBetweenPassesStopsIt)
{
    scenario_start();
    store_macro(4, "xy", 1);
    // The Esc is waiting when the first pass ends: the playback stops
    // there and the Esc is not carried out as a command.
    scenario_queue("<Esc>4<F5><Esc>");
    scenario_run_loop();
    EXPECT_EQ(document_lines(), std::vector<std::string>{"xy"});
    EXPECT_STREQ(pending_message, "Esc detected -- macro stopped.");
    EXPECT_EQ(macro_state, MacroState::idle);
}

TEST(MacroPlayback, OtherKeyBetweenPassesIsThrownAway)
{
    scenario_start();
    store_macro(4, "xy", 1);
    scenario_queue("<Esc>3<F5>z");
    scenario_run_loop();
    EXPECT_EQ(document_lines(), std::vector<std::string>{"xyxyxy"});
}

TEST(MacroPlayback, MacroKeyInsidePlaybackRingsTheBell)
{
    scenario_start();
    std::string keys = "a";
    keys.push_back(static_cast<char>(key::f1 + 1));  // a function key stored in the macro
    keys += "b";
    store_macro(0, keys, 1);
    store_macro(1, "ZZZ", 5);
    int bells = headless_bell_count();
    scenario_queue("<F1>");
    ScenarioResult r = scenario_run_loop();
    // F2 inside the playback does not start its macro; the playback goes on.
    EXPECT_EQ(document_lines(), std::vector<std::string>{"ab"});
    EXPECT_EQ(r.bells, bells + 1);
}

TEST(MacroPlayback, DownAtTheEndMakesThePassTheLast)
{
    scenario_start();
    scenario_queue("aa<Enter>bb<Enter>cc<Home>");
    scenario_run_loop();
    // Record: to column 0, overtype a star, down one line.
    scenario_queue("<Esc>M<C-Home>*<Down><F4>");
    scenario_run_loop();
    EXPECT_EQ(document_lines(), (std::vector<std::string>{"*a", "bb", "cc"}));
    scenario_queue("<Esc>9<F4>");
    scenario_run_loop();
    // Pass 2 passes the end of the document and is the last of the nine.
    EXPECT_EQ(document_lines(), (std::vector<std::string>{"*a", "*b", "*c", ""}));
    EXPECT_EQ(macro_state, MacroState::idle);
}

TEST(MacroPlayback, ErrorMessageStopsThePlaybackAtOnce)
{
    scenario_start();
    std::string keys = "p";
    keys.push_back(static_cast<char>(0xAD));  // Alt-X: "Not implemented!"
    keys += "q";
    store_macro(0, keys, 1);
    scenario_queue("<F1>");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(document_lines(), std::vector<std::string>{"p"});
    EXPECT_EQ(message_row(r), " Not implemented!");
}

// The pool rules, driven through assign_macro directly.

TEST(MacroPool, LongestMacroFitsAnEmptyPool)
{
    scenario_start();
    finish_recording(0, std::string(253, 'k'));
    EXPECT_EQ(+setup.macro_starts[0], 1);
    EXPECT_EQ(macro_length(1), 253);
    EXPECT_EQ(+setup.macro_pool[254], 0);

    finish_recording(0, std::string(254, 'k'));
    EXPECT_STREQ(pending_message, "Not enough room in macro table.");
    EXPECT_EQ(+setup.macro_starts[0], 0);
    EXPECT_TRUE(tail_is_clear());
    EXPECT_EQ(macro_state, MacroState::idle);
}

TEST(MacroPool, ReplacementInANearlyFullPool)
{
    scenario_start();
    // F1 at 1..101, F2 at 102..202, F3 at 203..243: 11 bytes free.
    store_macro(0, std::string(100, 'a'), 1);
    store_macro(1, std::string(100, 'b'), 102);
    store_macro(2, std::string(40, 'c'), 203);

    // Longer than the free area, but it fits in it plus F1's old space.
    finish_recording(0, std::string(110, 'A'));
    ScenarioResult r = scenario_snapshot();
    EXPECT_EQ(r.rows[24].substr(0, 20), "Macro assigned to F1");
    EXPECT_EQ(+setup.macro_starts[1], 1);
    EXPECT_EQ(+setup.macro_starts[2], 102);
    EXPECT_EQ(+setup.macro_starts[0], 143);
    EXPECT_EQ(macro_text(0), std::string(110, 'A'));
    EXPECT_EQ(macro_text(1), std::string(100, 'b'));
    EXPECT_EQ(macro_text(2), std::string(40, 'c'));
    EXPECT_TRUE(tail_is_clear());

    // F2's 101 bytes plus the 102 free ones cannot take 161.
    finish_recording(1, std::string(160, 'B'));
    EXPECT_STREQ(pending_message, "Not enough room in macro table.");
    EXPECT_EQ(+setup.macro_starts[1], 0);
    EXPECT_EQ(+setup.macro_starts[2], 1);
    EXPECT_EQ(+setup.macro_starts[0], 42);
    EXPECT_TRUE(tail_is_clear());

    // A new macro goes right after the last remaining one, and every macro
    // still replays.
    finish_recording(1, "new");
    EXPECT_EQ(+setup.macro_starts[1], 153);
    for (int slot : {2, 1}) {
        scenario_queue(slot == 2 ? "<F3><Enter>" : "<F2>");
        scenario_run_loop();
    }
    EXPECT_EQ(document_lines(), (std::vector<std::string>{std::string(40, 'c'), "new"}));
}

TEST(MacroPool, RemovingFromTheMiddleKeepsTheOthers)
{
    scenario_start();
    store_macro(0, "one", 1);
    store_macro(4, "two", 5);
    store_macro(9, "three", 9);
    store_macro(19, "four", 15);
    finish_recording(4, "");  // the function key alone clears the slot
    EXPECT_EQ(+setup.macro_starts[4], 0);
    EXPECT_EQ(+setup.macro_starts[0], 1);
    EXPECT_EQ(+setup.macro_starts[9], 5);
    EXPECT_EQ(+setup.macro_starts[19], 11);
    EXPECT_EQ(macro_text(9), "three");
    EXPECT_EQ(macro_text(19), "four");
    EXPECT_TRUE(tail_is_clear());
    finish_recording(4, "fifth");
    EXPECT_EQ(+setup.macro_starts[4], 16);
    EXPECT_EQ(macro_text(4), "fifth");
}

// Pools read from a damaged settings record: nothing outside the pool is
// read or written, and stored starts outside the pool mean no macro.
TEST(MacroPool, StartOutsideThePoolIsNoMacro)
{
    scenario_start();
    setup.macro_starts[0] = 300;
    setup.macro_starts[3] = 255;
    store_macro(1, "ok", 1);
    scenario_queue("<F1>");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(message_row(r), " No macro recorded for this key.");
    EXPECT_EQ(macro_state, MacroState::idle);

    // Removing and adding macros leaves such starts as they were stored.
    finish_recording(1, "");
    finish_recording(2, "abc");
    EXPECT_EQ(+setup.macro_starts[0], 300);
    EXPECT_EQ(+setup.macro_starts[3], 255);
    EXPECT_EQ(+setup.macro_starts[2], 1);
}

TEST(MacroPool, UnterminatedPool)
{
    scenario_start();
    std::memset(setup.macro_pool, 'u', sizeof setup.macro_pool);
    setup.macro_starts[0] = 200;  // runs to the pool's end without a 0
    setup.record_size = 0x4444;   // the bytes right after the pool
    EXPECT_EQ(macro_length(200), 55);

    // The pool has no empty string left: full.
    finish_recording(1, "x");
    EXPECT_STREQ(pending_message, "Not enough room in macro table.");
    EXPECT_EQ(+setup.record_size, 0x4444);

    // Playing it stops at the end of the pool.
    scenario_queue("<F1>");
    scenario_run_loop();
    EXPECT_EQ(document_lines(), std::vector<std::string>{std::string(55, 'u')});

    // Replacing it removes the string up to the pool's end; the first
    // empty string is then at 201, where the new macro goes.
    finish_recording(0, "new");
    EXPECT_EQ(+setup.record_size, 0x4444);
    EXPECT_EQ(+setup.macro_starts[0], 201);
    EXPECT_EQ(macro_text(0), "new");
    EXPECT_EQ(+setup.macro_pool[200], 0);
    for (int i = 205; i < 255; i++)
        EXPECT_EQ(+setup.macro_pool[i], 0) << i;
}
