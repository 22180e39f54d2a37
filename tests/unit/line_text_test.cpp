// The text helpers every layer above shares: the two word tests side by
// side, the highlight of each typestyle, and the edit-buffer replacement
// that Change and the spelling correction both make.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/device.h"
#include "platform/headless_backend.h"
#include "platform/setup_record.h"
#include "text/line_store.h"
#include "text/line_text.h"
#include "text/typestyle.h"

namespace {

// The unsigned return type keeps a marked character non-negative when it lands in the int column
// of the word-test table; a plain char could come out negative there.
constexpr unsigned char marked(char c)
{
    return static_cast<unsigned char>(c | typestyle_mark);
}

// Reads the buffer up to its first NUL or to the line's room, so anything left behind that NUL
// doesn't show in a comparison.
std::string edit_buffer_text()
{
    return text_string(edit_buffer, text_length(edit_buffer));
}

}  // namespace

// The movement keys and word wrap take the full stop into a word; the
// spelling walk does not, so that a questioned word ends before it.
TEST(WordTests, TheFullStopBelongsToAWordOnlyForMovement)
{
    struct Case {
        int ch;
        bool word, spelling_word;
    } cases[] = {
        {'a', true, true},   {'Z', true, true},           {'0', true, true},         {'9', true, true},
        {'\'', true, true},  {'.', true, false},          {marked('e'), true, true}, {marked('.'), true, false},
        {' ', false, false}, {',', false, false},         {'-', false, false},       {'_', false, false},
        {0, false, false},   {marked(' '), false, false}, {0x7F, false, false},
    };
    for (const Case& c : cases) {
        // The table holds int so that letters, marked bytes and plain numbers can share a column;
        // the cast brings each back to one byte before byte_char makes a line character of it.
        EXPECT_EQ(is_word_char(byte_char(static_cast<unsigned char>(c.ch))), c.word) << c.ch;
        EXPECT_EQ(is_spelling_word_char(byte_char(static_cast<unsigned char>(c.ch))), c.spelling_word) << c.ch;
    }
}

TEST(Highlight, ForEachTypestyleAndDisplay)
{
    // On a monochrome display only bold gives 0x0F00, while none and underline share 0x0100; on a
    // colour display the typestyle makes no difference.
    struct Case {
        Typestyle style;
        bool colour;
        uint16_t highlight;
    } cases[] = {
        {Typestyle::none, false, 0x0100}, {Typestyle::none, true, 0x0F00},       {Typestyle::bold, false, 0x0F00},
        {Typestyle::bold, true, 0x0F00},  {Typestyle::underline, false, 0x0100}, {Typestyle::underline, true, 0x0F00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(highlight_for(c.style, c.colour), c.highlight)
            << static_cast<unsigned>(c.style) << (c.colour ? " colour" : " monochrome");
}

TEST(LineText, TextLengthStopsAtTheNulOrAtTheLinesRoom)
{
    // The array is longer than a line's room and holds no NUL at first, so the length can only
    // come from the bound.
    unsigned char text[max_line_length + 10];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(text_length(text), max_line_length) << "no NUL within a line's room";
    text[7] = 0;
    EXPECT_EQ(text_length(text), 7);
    // The NUL at index 7 is still there, so the result 0 shows that the first NUL decides.
    text[0] = 0;
    EXPECT_EQ(text_length(text), 0);
}

TEST(LineText, DecimalTextWritesTheDigitsInOrder)
{
    struct Case {
        unsigned long value;
        const char* text;
    } cases[] = {{0, "0"}, {7, "7"}, {10, "10"}, {65535, "65535"}, {4294967295ul, "4294967295"}};
    for (const Case& c : cases) {
        char digits[24];
        const int n = decimal_text(c.value, digits);
        // The string is built from the returned count, so the test doesn't rely on a NUL after the
        // digits.
        EXPECT_EQ(std::string(digits, static_cast<size_t>(n)), c.text);
    }
}

TEST(LineText, ReplaceInEditBufferTakesTheMarkOfTheFirstReplacedCharacter)
{
    headless_install(80, false);
    setup = default_setup_record();
    reset_document(DocumentReset::start_up);
    const std::string styled_teh{static_cast<char>(marked('t')), static_cast<char>(marked('e')),
                                 static_cast<char>(marked('h'))};
    // The column counts from 0: in "say teh word" column 4 is the t. The replaced count may take
    // in a blank, as in "a teh b", where 4 characters from column 2 leave "a b". In the last case
    // 250 characters stand before the word, so only 5 of the 10 new letters fit and the length is
    // 255.
    struct Case {
        const char* what;
        std::string before;
        int column, count;
        const char* to;
        std::string after;
    } cases[] = {
        {"a word in the middle", "say teh word", 4, 3, "the", "say the word"},
        {"a longer word pushes the rest on", "a teh b", 2, 3, "thee", "a thee b"},
        {"nothing for the word", "a teh b", 2, 4, "", "a b"},
        {"at the line's end", "say teh", 4, 3, "the", "say the"},
        {"a marked word stays marked", "say " + styled_teh + " x", 4, 3, "ab",
         "say " + std::string{static_cast<char>(marked('a')), static_cast<char>(marked('b'))} + " x"},
        {"a marked rest keeps its own marks", "teh" + styled_teh, 0, 3, "the", "the" + styled_teh},
        {"cut at the line's room", std::string(250, 'x') + "teh", 250, 3, "abcdefghij",
         std::string(250, 'x') + "abcde"},
    };
    for (const Case& c : cases) {
        // Clearing the whole buffer removes the previous case's text, which may have been longer
        // than this one.
        std::memset(edit_buffer, 0, sizeof edit_buffer);
        chars_of_bytes(reinterpret_cast<const unsigned char*>(c.before.c_str()), edit_buffer);
        // Starts at zero so that the non-zero value checked below must come from the replacement.
        buffer_dirty = 0;
        Char to[max_line_length + 1];
        const int to_length = chars_of_bytes(reinterpret_cast<const unsigned char*>(c.to), to);
        const int length = replace_in_edit_buffer(c.column, c.count, to, to_length);
        EXPECT_EQ(edit_buffer_text(), c.after) << c.what;
        EXPECT_EQ(length, static_cast<int>(c.after.size())) << c.what;
        EXPECT_NE(buffer_dirty, 0) << c.what;
        // The element after the line's room must stay NUL even when the replacement was cut there.
        EXPECT_EQ(edit_buffer[max_line_length], 0) << c.what;
    }
}
