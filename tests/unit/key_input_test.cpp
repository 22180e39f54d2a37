// Key codes, command indexes, and the macro replay and recording that
// next_key does.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless_backend.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "tests/support/scenario.h"

TEST(CommandIndex, KeysOfTheTable)
{
    struct {
        int key;
        int index;
    } cases[] = {
        {key::down, 0},    {key::bktab, 9},   {key::ctrl_pgup, 10}, {key::ctrl_enter, 16},
        {key::enter, 17},  {0x0D, 17},        {0x08, 18},           {key::esc, 21},
        {key::f1, 22},     {key::f1 + 9, 31}, {key::shift_f1, 32},  {key::shift_f1 + 9, 41},
        {key::ctrl_z, 42}, {key::ctrl_y, 43}, {0xAD, 44},           {0x07, 44},
        {0x00, 44},
    };
    for (auto& c : cases)
        EXPECT_EQ(command_index(c.key), c.index) << std::hex << c.key;
    EXPECT_TRUE(is_text_key(0x20));
    EXPECT_TRUE(is_text_key(0x7E));
    EXPECT_FALSE(is_text_key(0x7F));
    EXPECT_FALSE(is_text_key(0x1F));
}

TEST(NextKey, ExtendedKeysArriveAsTwoBytes)
{
    scenario_start();
    headless_queue_bytes({0x00, 0x50, 'a', 0x00, 0x0F});
    EXPECT_EQ(next_key(), key::down);
    EXPECT_EQ(next_key(), 'a');
    EXPECT_EQ(next_key(), key::bktab);
    EXPECT_EQ(last_key, key::bktab);
}

namespace {

void store_macro(int slot, const std::vector<uint8_t>& keys, int start)
{
    setup.macro_starts[slot] = static_cast<uint16_t>(start);
    std::memcpy(setup.macro_pool + start, keys.data(), keys.size());
    setup.macro_pool[start + keys.size()] = 0;
}

}  // namespace

TEST(NextKey, PlaybackRepeatsAndEscStopsBetweenPasses)
{
    scenario_start();
    store_macro(0, {'a', 'b', 'c'}, 1);
    macro_state = MacroState::playing;
    macro_slot = 0;
    macro_position = 1;
    play_count = 4;
    std::string got;
    for (int i = 0; i < 12; i++)
        got.push_back(static_cast<char>(next_key()));
    EXPECT_EQ(got, "abcabcabcabc");
    scenario_queue("z");
    EXPECT_EQ(next_key(), 'z');  // playback over: the keyboard again
    EXPECT_EQ(macro_state, MacroState::idle);

    macro_state = MacroState::playing;
    macro_position = 1;
    play_count = 3;
    for (int i = 0; i < 3; i++)
        next_key();
    scenario_queue("<Esc>q");
    EXPECT_EQ(next_key(), 'q');  // Esc between passes stops and is not returned
    EXPECT_EQ(macro_state, MacroState::idle);
    EXPECT_STREQ(pending_message, "Esc detected -- macro stopped.");
}

TEST(NextKey, DamagedStartIndexEndsPlayback)
{
    scenario_start();
    setup.macro_starts[3] = 4000;
    macro_state = MacroState::playing;
    macro_slot = 3;
    macro_position = 4000;
    play_count = 2;
    // The pass ends at once; the next pass finds nothing to play either, so
    // playback ends and the keyboard is read.
    EXPECT_THROW(next_key(), HeadlessInputExhausted);
    EXPECT_EQ(macro_state, MacroState::idle);
}

TEST(NextKey, RecordingStopsAtTheTwoHundredFiftySixthKey)
{
    scenario_start();
    macro_state = MacroState::recording;
    macro_position = 0;
    scenario_queue(std::string(255, 'x') + "y");
    for (int i = 0; i < 255; i++)
        next_key();
    EXPECT_EQ(macro_position, 255);
    EXPECT_EQ(macro_state, MacroState::recording);
    EXPECT_EQ(next_key(), 'y');  // still returned and carried out
    EXPECT_EQ(macro_state, MacroState::idle);
    EXPECT_STREQ(pending_message, "Too many keys for a macro.");
}
