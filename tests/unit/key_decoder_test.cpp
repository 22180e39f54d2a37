// Terminal byte sequences to DOS key bytes.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Feeds the whole input as one burst at time 0, then lets a long time pass.
Bytes decode_burst(const std::string& input)
{
    KeyDecoder d;
    key_decoder_reset(&d);
    Bytes out;
    for (unsigned char b : input)
        key_decoder_feed(&d, b, 0, &out);
    key_decoder_tick(&d, 10000, &out);
    return out;
}

Bytes ext(uint8_t scan)
{
    return {0x00, scan};
}

struct SequenceCase {
    const char* input;
    Bytes want;
};

TEST(KeyDecoder, SequencesGiveDosBytes)
{
    const SequenceCase cases[] = {
        // Plain characters and control keys.
        {"a", {'a'}},
        {"Z~", {'Z', '~'}},
        {"\x7F", {0x08}},
        {"\x08", {0x08}},
        {"\x0D", {0x0D}},
        {"\x0A", {0x0A}},
        {"\x09", {0x09}},
        {"\x01\x1A", {0x01, 0x1A}},
        // Arrows, normal and application cursor mode.
        {"\x1b[A", ext(0x48)},
        {"\x1b[B", ext(0x50)},
        {"\x1b[C", ext(0x4D)},
        {"\x1b[D", ext(0x4B)},
        {"\x1bOA", ext(0x48)},
        {"\x1bOB", ext(0x50)},
        {"\x1bOC", ext(0x4D)},
        {"\x1bOD", ext(0x4B)},
        // Home and End in every common form.
        {"\x1b[H", ext(0x47)},
        {"\x1b[F", ext(0x4F)},
        {"\x1bOH", ext(0x47)},
        {"\x1bOF", ext(0x4F)},
        {"\x1b[1~", ext(0x47)},
        {"\x1b[4~", ext(0x4F)},
        {"\x1b[7~", ext(0x47)},
        {"\x1b[8~", ext(0x4F)},
        // PgUp, PgDn, Ins, Del.
        {"\x1b[5~", ext(0x49)},
        {"\x1b[6~", ext(0x51)},
        {"\x1b[2~", ext(0x52)},
        {"\x1b[3~", ext(0x53)},
        // Ctrl forms.
        {"\x1b[1;5C", ext(0x74)},
        {"\x1b[1;5D", ext(0x73)},
        {"\x1b[1;5H", ext(0x77)},
        {"\x1b[1;5F", ext(0x75)},
        {"\x1b[5;5~", ext(0x84)},
        {"\x1b[6;5~", ext(0x76)},
        {"\x1b[1;6C", ext(0x74)},
        {"\x1b[5C", ext(0x74)},
        {"\x1bOc", ext(0x74)},
        {"\x1bOd", ext(0x73)},
        {"\x1b[7^", ext(0x77)},
        {"\x1b[8^", ext(0x75)},
        {"\x1b[5^", ext(0x84)},
        {"\x1b[6^", ext(0x76)},
        // Shift does not change the cursor keys; Alt gives the enhanced codes.
        {"\x1b[1;2B", ext(0x50)},
        {"\x1b[b", ext(0x50)},
        {"\x1b[1;3A", ext(0x98)},
        {"\x1b[2$", ext(0x52)},
        // F1-F10: SS3, vt220, Linux console.
        {"\x1bOP", ext(0x3B)},
        {"\x1bOQ", ext(0x3C)},
        {"\x1bOR", ext(0x3D)},
        {"\x1bOS", ext(0x3E)},
        {"\x1b[11~", ext(0x3B)},
        {"\x1b[12~", ext(0x3C)},
        {"\x1b[13~", ext(0x3D)},
        {"\x1b[14~", ext(0x3E)},
        {"\x1b[15~", ext(0x3F)},
        {"\x1b[17~", ext(0x40)},
        {"\x1b[18~", ext(0x41)},
        {"\x1b[19~", ext(0x42)},
        {"\x1b[20~", ext(0x43)},
        {"\x1b[21~", ext(0x44)},
        {"\x1b[[A", ext(0x3B)},
        {"\x1b[[B", ext(0x3C)},
        {"\x1b[[E", ext(0x3F)},
        // Shift-F1-F10: xterm modifier forms, and the Linux console's F13..F20.
        {"\x1b[1;2P", ext(0x54)},
        {"\x1b[1;2Q", ext(0x55)},
        {"\x1b[1;2R", ext(0x56)},
        {"\x1b[1;2S", ext(0x57)},
        {"\x1b[15;2~", ext(0x58)},
        {"\x1b[17;2~", ext(0x59)},
        {"\x1b[21;2~", ext(0x5D)},
        {"\x1bO2P", ext(0x54)},
        {"\x1b[25~", ext(0x54)},
        {"\x1b[26~", ext(0x55)},
        {"\x1b[28~", ext(0x56)},
        {"\x1b[34~", ext(0x5B)},
        // F11, F12 (vt220 numbering) and Ctrl/Alt function keys.
        {"\x1b[23~", ext(0x85)},
        {"\x1b[24~", ext(0x86)},
        {"\x1b[1;5P", ext(0x5E)},
        {"\x1b[21;3~", ext(0x71)},
        // Shift-Tab.
        {"\x1b[Z", ext(0x0F)},
        // Keypad Enter in application mode.
        {"\x1bOM", {0x0D}},
        // Alt and a letter or digit: 0x00 and the letter's scan code.
        {"\x1b"
         "a",
         ext(0x1E)},
        {"\x1bX", ext(0x2D)},
        {"\x1bx", ext(0x2D)},
        {"\x1bq", ext(0x10)},
        {"\x1bm", ext(0x32)},
        {"\x1b"
         "1",
         ext(0x78)},
        {"\x1b"
         "0",
         ext(0x81)},
        // Unknown sequences are swallowed whole.
        {"\x1b[99~a", {'a'}},
        {"\x1b[?1;2c", {}},
        {"\x1b[200~", {}},
        {"\x1b[1;5y", {}},
        {"\x1b[I", {}},
        {"\x1bOz", {}},
        {"\x1b[[Zb", {'b'}},
        // Esc followed by something that cannot continue: Esc at once.
        {"\x1b\x0D", {0x1B, 0x0D}},
        {"\x1b\x7F", {0x1B, 0x08}},
        {"\x1b ", {0x1B, ' '}},
        {"\x1b\x1b", {0x1B, 0x1B}},
        {"\x1b\x1b[A", {0x1B, 0x00, 0x48}},
        // A broken CSI is dropped; the breaking byte is a key of its own.
        {"\x1b[1;\x0D", {0x0D}},
        // Esc [ and Esc O alone are Alt-[ and Alt-O.
        {"\x1b[", ext(0x1A)},
        {"\x1bO", ext(0x18)},
        {"\x1bO\x0D", {0x00, 0x18, 0x0D}},
        // Lone Esc.
        {"\x1b", {0x1B}},
        // Characters beyond ASCII come out as their UTF-8 bytes, whether
        // code page 437 has them or not, 2, 3 and 4 bytes long.
        {"\xC3\xA9", {0xC3, 0xA9}},
        {"\xC3\xBC", {0xC3, 0xBC}},
        {"\xC2\xBD", {0xC2, 0xBD}},
        {"\xE2\x94\x80", {0xE2, 0x94, 0x80}},
        {"\xCE\xB1", {0xCE, 0xB1}},
        {"\xC2\xA0", {0xC2, 0xA0}},
        {"\xE2\x82\xAC"
         "b",
         {0xE2, 0x82, 0xAC, 'b'}},
        {"\xC2\xA7", {0xC2, 0xA7}},
        {"\xE4\xB8\xAD", {0xE4, 0xB8, 0xAD}},
        {"\xF0\x9F\x98\x80"
         "c",
         {0xF0, 0x9F, 0x98, 0x80, 'c'}},
        // The C1 controls are no keys.
        {"\xC2\x85"
         "f",
         {'f'}},
        {"\xC2\x9B", {}},
        // Broken UTF-8 is dropped without losing the next character.
        {"\xC3"
         "d",
         {'d'}},
        {"\xA9"
         "e",
         {'e'}},
        {"\xC0\xAF", {}},
        {"\xE2\x94\x1b[B", ext(0x50)},
        // Overlong forms, surrogates and values beyond U+10FFFF never come
        // out, and the byte that broke a sequence starts the next one.
        {"\xE0\x80\xAF", {}},
        {"\xF0\x8F\xBF\xBF", {}},
        {"\xED\xA0\x80", {}},
        {"\xED\xBF\xBF", {}},
        {"\xF4\x90\x80\x80", {}},
        {"\xF5\x80\x80\x80", {}},
        {"\xFF\xFE", {}},
        {"\xE2\xC3\xA9", {0xC3, 0xA9}},
        {"\xF0\x9F\x98"
         "g",
         {'g'}},
        {"\xC3\xA9\xA9", {0xC3, 0xA9}},
        // Alt with a character beyond ASCII has no DOS key: Esc, then the
        // character.
        {"\x1b\xC3\xA9", {0x1B, 0xC3, 0xA9}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.input)));
        EXPECT_EQ(decode_burst(c.input), c.want);
    }
}

// tmux with extended keys, and xterm with modifyOtherKeys, report the keys
// the plain bytes cannot tell apart by character and modifiers; these were
// swallowed as unknown, so Ctrl-Enter (and Shift-Enter) did nothing at all.
TEST(KeyDecoder, CtrlEnterInExtendedKeyReports)
{
    const SequenceCase cases[] = {
        {"\x1b[13;5u", {0x0A}},
        {"\x1b[27;5;13~", {0x0A}},  // Ctrl-Enter
        {"\x1b[13;2u", {0x0D}},
        {"\x1b[27;2;13~", {0x0D}},  // Shift-Enter
        {"\x1b[9;2u", ext(0x0F)},
        {"\x1b[9;5u", ext(0x94)},  // Shift-Tab, Ctrl-Tab
        {"\x1b[9u", {0x09}},
        {"\x1b[27u", {0x1B}},
        {"\x1b[127u", {0x08}},
        {"\x1b[97;5u", {0x01}},
        {"\x1b[27;5;106~", {0x0A}},  // Ctrl-A, Ctrl-J
        {"\x1b[120;3u", ext(0x2D)},
        {"\x1b[97;2u", {'A'}},
        {"\x1b[59u", {';'}},
        {"\x1b[32;5u", ext(0x03)},
        {"\x1b[233u", {0xC3, 0xA9}},
        {"\x1b[20013u", {0xE4, 0xB8, 0xAD}},
        {"\x1b[128512u", {0xF0, 0x9F, 0x98, 0x80}},
        {"\x1b[233;3u", {}},  // Alt-e acute has no DOS key
        {"\x1b[133u", {}},    // a C1 control
        {"\x1b[55296u", {}},  // a surrogate
        // Combinations with no DOS key, and private key codes, are swallowed.
        {"\x1b[59;5u", {}},
        {"\x1b[57376u", {}},
        {"\x1b[27;5;59~x", {'x'}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.input)));
        EXPECT_EQ(decode_burst(c.input), c.want);
    }
}

TEST(KeyDecoder, CtrlAtIsAnExtendedKey)
{
    KeyDecoder d;
    key_decoder_reset(&d);
    Bytes out;
    key_decoder_feed(&d, 0x00, 0, &out);
    EXPECT_EQ(out, ext(0x03));
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeout)
{
    KeyDecoder d;
    key_decoder_reset(&d);
    Bytes out;
    EXPECT_EQ(key_decoder_deadline(&d, 0), -1);
    key_decoder_feed(&d, 0x1B, 1000, &out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(key_decoder_deadline(&d, 1000), key_sequence_timeout_ms);
    key_decoder_tick(&d, 1000 + key_sequence_timeout_ms - 1, &out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(key_decoder_deadline(&d, 1000 + key_sequence_timeout_ms - 1), 1);
    key_decoder_tick(&d, 1000 + key_sequence_timeout_ms, &out);
    EXPECT_EQ(out, Bytes{0x1B});
    EXPECT_EQ(key_decoder_deadline(&d, 2000), -1);
}

TEST(KeyDecoder, EscThenLetterAfterTheTimeoutIsTwoKeys)
{
    KeyDecoder d;
    key_decoder_reset(&d);
    Bytes out;
    key_decoder_feed(&d, 0x1B, 0, &out);
    key_decoder_tick(&d, 0, &out);  // nothing waiting behind it
    key_decoder_tick(&d, key_sequence_timeout_ms, &out);
    EXPECT_EQ(out, Bytes{0x1B});
    key_decoder_feed(&d, 'x', key_sequence_timeout_ms + 5, &out);
    EXPECT_EQ(out, (Bytes{0x1B, 'x'}));
}

// At the end of a large document a burst of Up keys lost its 86th: the
// back end read 256 bytes, the last an Esc; by the time the busy program
// looked again its timeout had passed, and the "[A" already waiting became
// Esc, '[' and 'A'. Time that passes while nobody reads is no reason to
// give a sequence up.
TEST(KeyDecoder, SequenceSplitBetweenTwoReadsWhileBusyStaysOneKey)
{
    struct Case {
        std::string first_read;
        std::string second_read;
        Bytes want;
    };
    std::string ups;
    Bytes up_keys;
    for (int i = 0; i < 85; ++i) {
        ups += "\x1b[A";
        up_keys.insert(up_keys.end(), {0x00, 0x48});
    }
    Bytes ups86 = up_keys;
    ups86.insert(ups86.end(), {0x00, 0x48});
    const Case cases[] = {
        {ups + "\x1b", "[A", ups86},     {"\x1b", "[1;5C", ext(0x74)},
        {"\x1b[", "B", ext(0x50)},       {"\x1b", "x", ext(0x2D)},  // Alt-X, as it was typed
        {"\x1b[13;", "5u", Bytes{0x0A}}, {"\xE2\x94", "\x80", Bytes{0xE2, 0x94, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.first_read + "|" + c.second_read));
        KeyDecoder d;
        key_decoder_reset(&d);
        Bytes out;
        for (unsigned char b : c.first_read)
            key_decoder_feed(&d, b, 1000, &out);
        // The program works for half a second before it reads again.
        for (unsigned char b : c.second_read)
            key_decoder_feed(&d, b, 1500, &out);
        key_decoder_tick(&d, 1500, &out);
        EXPECT_EQ(out, c.want);
        EXPECT_EQ(key_decoder_deadline(&d, 1500), -1);
    }
}

// When the busy program looks and nothing is waiting behind a lone Esc,
// its time has long passed: it is Esc at once.
TEST(KeyDecoder, LoneEscFoundAloneAfterABusySpellIsEscAtOnce)
{
    KeyDecoder d;
    key_decoder_reset(&d);
    Bytes out;
    key_decoder_feed(&d, 0x1B, 1000, &out);
    EXPECT_EQ(key_decoder_deadline(&d, 1500), 0);
    key_decoder_tick(&d, 1500, &out);
    EXPECT_EQ(out, Bytes{0x1B});
}

// The answers to the back end's queries of the keyboard form and the
// device attributes are noted, never typed, also when they come in pieces
// or amid keys.
TEST(KeyDecoder, QueryAnswersAreNotedNotTyped)
{
    KeyDecoder d;
    key_decoder_reset(&d);
    Bytes out;
    EXPECT_FALSE(d.keyboard_flags_reported);
    for (unsigned char b : std::string("a\x1b[?0u"))
        key_decoder_feed(&d, b, 0, &out);
    EXPECT_TRUE(d.keyboard_flags_reported);
    EXPECT_FALSE(d.device_attributes_reported);
    key_decoder_feed(&d, 0x1B, 0, &out);
    for (unsigned char b : std::string("[?62;22c"))
        key_decoder_feed(&d, b, 700, &out);
    key_decoder_tick(&d, 10000, &out);
    EXPECT_TRUE(d.device_attributes_reported);
    EXPECT_EQ(out, Bytes{'a'});
    EXPECT_EQ(decode_burst("\x1b[?5ub\x1b[?1;2c"), Bytes{'b'});
}

// With the progressive keyboard form on, the keypad reports keys of its
// own; they are the keys and characters of the PC keypad.
TEST(KeyDecoder, KeypadKeysOfTheProgressiveForm)
{
    const SequenceCase cases[] = {
        {"\x1b[57399u", {'0'}},     {"\x1b[57408u", {'9'}},     {"\x1b[57409u", {'.'}},
        {"\x1b[57413u", {'+'}},     {"\x1b[57414u", {0x0D}},    {"\x1b[57414;5u", {0x0A}},
        {"\x1b[57417u", ext(0x4B)}, {"\x1b[57420u", ext(0x50)}, {"\x1b[57423;5u", ext(0x77)},
        {"\x1b[57426u", ext(0x53)}, {"\x1b[57427u", {}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.input)));
        EXPECT_EQ(decode_burst(c.input), c.want);
    }
}

TEST(KeyDecoder, EscThenLetterWithinTheTimeoutIsAlt)
{
    KeyDecoder d;
    key_decoder_reset(&d);
    Bytes out;
    key_decoder_feed(&d, 0x1B, 0, &out);
    key_decoder_feed(&d, 'f', key_sequence_timeout_ms - 5, &out);
    EXPECT_EQ(out, ext(0x21));
}

TEST(KeyDecoder, SplitSequencesFedByteByByte)
{
    struct Case {
        const char* input;
        int gap_ms;
        Bytes want;
    };
    // Gaps well below the rest-of-sequence timeout: one key each.
    const Case cases[] = {
        {"\x1b[B", 10, ext(0x50)},
        {"\x1b[1;5C", 20, ext(0x74)},
        {"\x1b[[C", 15, ext(0x3D)},
        {"\x1bOP", 20, ext(0x3B)},
        {"\xE2\x94\x82", 30, {0xE2, 0x94, 0x82}},
        {"\x1b[21~", 5, ext(0x44)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.input)));
        KeyDecoder d;
        key_decoder_reset(&d);
        Bytes out;
        int64_t t = 500;
        for (const char* p = c.input; *p; ++p, t += c.gap_ms) {
            key_decoder_tick(&d, t, &out);  // no byte yet: nothing may come out
            EXPECT_TRUE(out.empty());
            key_decoder_feed(&d, uint8_t(*p), t, &out);
        }
        EXPECT_EQ(out, c.want);
        EXPECT_EQ(key_decoder_deadline(&d, t), -1);
    }
}

TEST(KeyDecoder, StalledSequenceIsDroppedNotTyped)
{
    KeyDecoder d;
    key_decoder_reset(&d);
    Bytes out;
    for (unsigned char b : std::string("\x1b[1;5"))
        key_decoder_feed(&d, b, 0, &out);
    EXPECT_GT(key_decoder_deadline(&d, 0), 0);
    key_decoder_tick(&d, key_sequence_rest_timeout_ms, &out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(key_decoder_deadline(&d, key_sequence_rest_timeout_ms), -1);
    key_decoder_feed(&d, 'C', key_sequence_rest_timeout_ms + 1, &out);
    EXPECT_EQ(out, Bytes{'C'});
}

TEST(KeyDecoder, OverlongSequenceIsSwallowed)
{
    std::string input = "\x1b[";
    for (int i = 0; i < 60; ++i)
        input += "1;";
    input += "A";
    input += "q";
    EXPECT_EQ(decode_burst(input), Bytes{'q'});
}

TEST(KeyDecoder, RegisteredSequences)
{
    // The Linux console's Shift-Tab, a private form, and an override of a
    // built-in form (rxvt's Shift-F1).
    key_decoder_add_sequence("\x1b\t", 0x00, 0x0F);
    key_decoder_add_sequence("\x1b[[Z", 0x00, 0x44);
    key_decoder_add_sequence("\x1b[23~", 0x00, 0x3B);
    key_decoder_add_sequence("\x1b[23~", 0x00, 0x54);  // the later one wins
    key_decoder_add_sequence("\x1bOu", 0x0D, 0);       // a single-byte key
    key_decoder_add_sequence("\x7F", 0x00, 0x53);      // not an escape sequence: ignored
    // Found by fuzzing: a single byte of 0x80 and above came out alone,
    // the start of a UTF-8 character that never followed. Ignored.
    key_decoder_add_sequence("\x1b\x02", 0xD2, 0x51);
    EXPECT_EQ(decode_burst("\x1b\x02"), (Bytes{0x1B, 0x02}));
    EXPECT_EQ(decode_burst("\x1b\t"), ext(0x0F));
    EXPECT_EQ(decode_burst("\x1b[[Z"), ext(0x44));
    EXPECT_EQ(decode_burst("\x1b[23~"), ext(0x54));
    EXPECT_EQ(decode_burst("\x1bOu"), Bytes{0x0D});
    EXPECT_EQ(decode_burst("\x7F"), Bytes{0x08});
    EXPECT_EQ(decode_burst("\x1b[A"), ext(0x48));
    key_decoder_clear_sequences();
    EXPECT_EQ(decode_burst("\x1b[23~"), ext(0x85));
}

// Found by fuzzing: the start of a registered sequence that went no
// further came out as the non-key 0x00 0x00, or was read as an SS3 key.
TEST(KeyDecoder, ARegisteredStartThatGoesNoFurtherIsTypedAsItCame)
{
    key_decoder_add_sequence("\x1b\tA", 0x00, 0x10);
    key_decoder_add_sequence("\x1b\x02[", 'Q', 0);
    EXPECT_EQ(decode_burst("\x1b\tA"), ext(0x10));
    EXPECT_EQ(decode_burst("\x1b\t"), (Bytes{0x1B, 0x09}));
    EXPECT_EQ(decode_burst("\x1b\tx"), (Bytes{0x1B, 0x09, 'x'}));
    EXPECT_EQ(decode_burst("\x1b\x02"), (Bytes{0x1B, 0x02}));
    EXPECT_EQ(decode_burst("\x1b\x02[Q"), (Bytes{'Q', 'Q'}));
    EXPECT_EQ(decode_burst("\x1b["), ext(0x1A));  // Alt-[ as before
    key_decoder_clear_sequences();
}

TEST(KeyDecoder, Latin1Input)
{
    // Each byte of 0x80 and above is the Latin-1 character of its value,
    // which comes out in UTF-8 like any other; the C1 controls are no keys.
    key_decoder_set_utf8(false);
    EXPECT_EQ(decode_burst("\xE9\xFC"), (Bytes{0xC3, 0xA9, 0xC3, 0xBC}));
    EXPECT_EQ(decode_burst("\xA7"
                           "a"),
              (Bytes{0xC2, 0xA7, 'a'}));
    EXPECT_EQ(decode_burst("\xA0\xFF"), (Bytes{0xC2, 0xA0, 0xC3, 0xBF}));
    EXPECT_EQ(decode_burst("\x85\x9B"
                           "b"),
              Bytes{'b'});
    EXPECT_EQ(decode_burst("\x1b\xE9"), (Bytes{0x1B, 0xC3, 0xA9}));
    key_decoder_set_utf8(true);
    EXPECT_EQ(decode_burst("\xE9"), Bytes{});
}

}  // namespace

// The Linux console sends plain arrows and F9 whatever modifiers are held;
// the shift state the back end reads from the console turns them into the
// modified keys.
TEST(KeyDecoder, ConsoleShiftStateGivesTheModifiedKeys)
{
    struct Case {
        uint8_t shift_state;
        Bytes keys;
        size_t from;
        Bytes want;
    };
    const Case cases[] = {
        {console_ctrl_held, ext(0x48), 0, ext(0x8D)},   // Ctrl-Up
        {console_ctrl_held, ext(0x4B), 0, ext(0x73)},   // Ctrl-Left
        {console_ctrl_held, ext(0x47), 0, ext(0x77)},   // Ctrl-Home
        {console_ctrl_held, ext(0x51), 0, ext(0x76)},   // Ctrl-PgDn
        {console_shift_held, ext(0x43), 0, ext(0x5C)},  // Shift-F9
        {console_shift_held, ext(0x44), 0, ext(0x5D)},  // Shift-F10
        {console_ctrl_held, ext(0x43), 0, ext(0x43)},   // Ctrl does not shift F9
        {console_shift_held, ext(0x48), 0, ext(0x48)},  // Shift-Up stays Up
        {0, ext(0x48), 0, ext(0x48)},                   // nothing held
        {console_ctrl_held | console_shift_held, ext(0x50), 0, ext(0x91)},
        {console_ctrl_held, {'a', 0x00, 0x48, 0x00, 0x4D}, 0, {'a', 0x00, 0x8D, 0x00, 0x74}},
        {console_ctrl_held, {0x00, 0x48, 0x00, 0x48}, 2, {0x00, 0x48, 0x00, 0x8D}},  // earlier keys stay
        {console_ctrl_held, {'H', 0x00}, 0, {'H', 0x00}},                            // a cut pair is left alone
        {console_ctrl_held, {0x00, 0x03}, 0, {0x00, 0x03}},                          // Ctrl-@ is no arrow
    };
    for (const Case& c : cases) {
        Bytes keys = c.keys;
        key_decoder_apply_console_modifiers(c.shift_state, &keys, c.from);
        EXPECT_EQ(keys, c.want) << "shift state " << int{c.shift_state};
    }
}
