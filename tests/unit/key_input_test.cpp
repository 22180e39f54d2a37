// Key codes, command indexes, and the macro replay and recording that
// next_key does.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/device.h"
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

// The UTF-8 bytes of a character beyond ASCII make one key, its code point
// above the extended keys; broken bytes make none, and the key after them
// is not lost.
TEST(NextKey, CharactersArriveAsTheirUtf8Bytes)
{
    struct Case {
        std::vector<uint8_t> bytes;
        std::vector<int> keys;
    } cases[] = {
        {{0xC3, 0xA9}, {char_key(0xE9)}},
        {{0xE4, 0xB8, 0xAD, 'a'}, {char_key(0x4E2D), 'a'}},
        {{0xF0, 0x9F, 0x98, 0x80}, {char_key(0x1F600)}},
        {{0xC2, 0xA0, 0x00, 0xC3}, {char_key(0xA0), 0x80 | 0xC3}},  // the scan code is no lead byte
        {{0xA9, 'b'}, {'b'}},
        {{0xC3, 'd'}, {'d'}},
        {{0xE0, 0x80, 0xAF, 'e'}, {'e'}},
        {{0xED, 0xA0, 0x80, 'f'}, {'f'}},
        {{0xF4, 0x90, 0x80, 0x80, 'g'}, {'g'}},
        {{0xF0, 0x9F, 0x98, 0x1B}, {0x1B}},
        {{0xFF, 0xC3, 0xA9}, {char_key(0xE9)}},
    };
    for (const auto& c : cases) {
        scenario_start();
        headless_queue_bytes(c.bytes);
        std::vector<int> got;
        for (size_t i = 0; i < c.keys.size(); i++)
            got.push_back(next_key());
        EXPECT_EQ(got, c.keys) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(headless_script_bytes(), 0);
        EXPECT_EQ(device_queued_key_bytes(), 0);
    }
}

TEST(MacroKeyForm, BytesOfEachKey)
{
    struct Case {
        int key;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {'a', {'a'}},
        {key::down, {0xD0}},
        {key::f1, {0xBB}},
        {char_key(0xE9), {macro_char_escape, 0xC3, 0xA9}},
        {char_key(0x4E2D), {macro_char_escape, 0xE4, 0xB8, 0xAD}},
        {char_key(0x1F600), {macro_char_escape, 0xF0, 0x9F, 0x98, 0x80}},
        {0, {}},
        {char_key(0xD800), {}},
    };
    for (const Case& c : cases) {
        uint8_t out[macro_key_max_bytes];
        const int n = macro_key_bytes(c.key, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.bytes) << std::hex << c.key;
        if (n > 0) {
            const MacroKey back = macro_key_at(out, static_cast<size_t>(n));
            EXPECT_EQ(back.key, c.key);
            EXPECT_EQ(back.length, n);
        }
    }
    // A 0x7F without a whole character beyond ASCII behind it is the key
    // 0x7F, one byte, as in every record made before.
    struct Read {
        std::vector<uint8_t> bytes;
        MacroKey want;
    } reads[] = {
        {{0x7F}, {0x7F, 1}},
        {{0x7F, 'a'}, {0x7F, 1}},
        {{0x7F, 0xC3}, {0x7F, 1}},
        {{0x7F, 0xC3, 0x00, 0xA9}, {0x7F, 1}},
        {{0x7F, 0xED, 0xA0, 0x80}, {0x7F, 1}},
        {{0x7F, 0x7F, 0xC3, 0xA9}, {0x7F, 1}},
        {{0xC3, 0xA9}, {0xC3, 1}},
        {{0x00, 'a'}, {0, 0}},
        {{}, {0, 0}},
    };
    for (const Read& r : reads) {
        const MacroKey k = macro_key_at(r.bytes.data(), r.bytes.size());
        EXPECT_EQ(k.key, r.want.key) << ::testing::PrintToString(r.bytes);
        EXPECT_EQ(k.length, r.want.length) << ::testing::PrintToString(r.bytes);
    }
}

TEST(NextKey, RecordingKeepsCharactersWhole)
{
    scenario_start();
    macro_state = MacroState::recording;
    macro_position = 0;
    headless_queue_bytes({'a', 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 0x00, 0x50});
    for (int i = 0; i < 4; i++)
        next_key();
    const uint8_t want[] = {'a', 0x7F, 0xC3, 0xA9, 0x7F, 0xF0, 0x9F, 0x98, 0x80, 0xD0};
    EXPECT_EQ(macro_position, sizeof want);
    EXPECT_EQ(std::memcmp(record_buffer, want, sizeof want), 0);
}

// The limit counts bytes: a character whose bytes do not all fit ends the
// recording, as the 256th key does; one that fits exactly is kept.
TEST(NextKey, RecordingLimitCountsTheBytesOfACharacter)
{
    for (int before : {252, 253}) {
        scenario_start();
        macro_state = MacroState::recording;
        macro_position = 0;
        std::memset(record_buffer, 0, sizeof record_buffer);
        headless_queue_bytes(std::vector<uint8_t>(static_cast<size_t>(before), 'x'));
        headless_queue_bytes({0xC3, 0xA9});
        for (int i = 0; i < before; i++)
            next_key();
        EXPECT_EQ(next_key(), char_key(0xE9));  // returned and carried out in both cases
        if (before == 252) {
            EXPECT_EQ(macro_position, 255);
            EXPECT_EQ(macro_state, MacroState::recording);
            EXPECT_EQ(record_buffer[252], 0x7F);
            EXPECT_EQ(record_buffer[254], 0xA9);
        } else {
            EXPECT_EQ(macro_position, 253);
            EXPECT_EQ(macro_state, MacroState::idle);
            EXPECT_STREQ(pending_message, "Too many keys for a macro.");
            EXPECT_EQ(record_buffer[253], 0);  // never half a character
        }
    }
}

TEST(NextKey, PlaybackGivesCharactersWholeOnEveryPass)
{
    scenario_start();
    store_macro(2, {'a', 0x7F, 0xC3, 0xA9, 0x7F, 0xE4, 0xB8, 0xAD, 0xC8}, 7);
    macro_state = MacroState::playing;
    macro_slot = 2;
    macro_position = 7;
    play_count = 2;
    // A character typed while the macro plays is thrown away whole between
    // passes.
    headless_queue_bytes({0xC3, 0xA9, 'z'});
    std::vector<int> got;
    for (int i = 0; i < 9; i++)
        got.push_back(next_key());
    const std::vector<int> pass = {'a', char_key(0xE9), char_key(0x4E2D), key::up};
    std::vector<int> want = pass;
    want.insert(want.end(), pass.begin(), pass.end());
    want.push_back('z');
    EXPECT_EQ(got, want);
    EXPECT_EQ(macro_state, MacroState::idle);
}

// A record made before characters beyond ASCII were keys replays its bytes
// as the keys they always were: here a CP437 e acute (0x82) that the old
// decoder typed, F9 and Alt-` (whose codes 0xC3 0xA9 are the UTF-8 of e
// acute) and a 0x7F.
TEST(NextKey, OldRecordReplaysByteForByte)
{
    scenario_start();
    const std::vector<uint8_t> old = {0x82, 0xC3, 0xA9, 0x7F, 'x', 0x7F, 0xBB};
    store_macro(0, old, 1);
    macro_state = MacroState::playing;
    macro_slot = 0;
    macro_position = 1;
    play_count = 1;
    std::vector<int> got;
    for (size_t i = 0; i < old.size(); i++)
        got.push_back(next_key());
    EXPECT_EQ(got, std::vector<int>(old.begin(), old.end()));
    EXPECT_EQ(macro_position, 1 + old.size());
}
