// Characters beyond ASCII in the editing core: the two record forms, the
// edit buffer's line limit in characters, typing and word wrap, Fill,
// Justify and Center counting characters, Find and Change with case
// folding beyond ASCII, and undo putting wide lines back exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/paragraph_format.h"
#include "commands/search.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "tests/support/document_fixture.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"
#include "text/cursor_movement.h"
#include "text/line_store.h"
#include "text/memory_pool.h"
#include "text/repeat_count.h"
#include "text/typing.h"
#include "screen/message_line.h"
#include "text/undo_history.h"

namespace {

// Types one character at the cursor as the main loop would.
void type(uint32_t code_point)
{
    last_key = static_cast<uint32_t>(char_key(code_point));
    type_char();
}

void type_text(const std::string& utf8)
{
    Char chars[max_line_length + 1];
    const int n = chars_of_utf8(utf8, chars);
    for (int i = 0; i < n; i++)
        type(chars[i]);
}

}  // namespace

TEST(Characters, RecordsKeepAsciiLinesAsBeforeAndOtherLinesThreeBytesACharacter)
{
    scenario_start();
    struct Case {
        const char* text;
        bool wide;
        int length;  // in characters
    } cases[] = {
        {"plain", false, 5},
        {"caf\xC3\xA9", true, 4},                     // é
        {"\xE2\x80\x9Cquoted\xE2\x80\x9D", true, 8},  // curly quotes
        {"\xE4\xB8\xAD\xE6\x96\x87", true, 2},        // CJK
        {"\xF0\x9F\x98\x80!", true, 2},               // an emoji: a 4-byte character
        {"e\xCC\x81", true, 2},                       // e and a combining acute
        {"\xC4\x80", true, 1},                        // U+0100: a zero byte inside the record's form
    };
    for (const Case& c : cases) {
        Char text[max_line_length + 1];
        chars_of_utf8(c.text, text);
        const uint64_t before = pool_free_bytes();
        LineRecord* line = make_line(text);
        ASSERT_NE(line, nullptr) << c.text;
        EXPECT_EQ(line->wide, c.wide) << c.text;
        EXPECT_EQ(record_length(line), c.length) << c.text;
        EXPECT_EQ(line->size, line_header_size + (c.wide ? 3 : 1) * c.length + 1) << c.text;
        EXPECT_EQ(before - pool_free_bytes(), line->size) << c.text;
        EXPECT_EQ(line_string(line), c.text) << c.text;
        release_line(line);
    }
    EXPECT_TRUE(line_store_consistent());
}

TEST(Characters, ALineLosesTheWideFormWithItsLastCharacterBeyondAscii)
{
    scenario_start();
    use_document({"ab\xC3\xA9"}, 0, 2, 0, true, true);
    ASSERT_TRUE(first_line->wide);
    load_line(first_line);
    edit_buffer[2] = 0;
    buffer_dirty++;
    LineRecord* line = write_back(first_line, nullptr);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->wide);
    EXPECT_EQ(line->size, line_header_size + 2 + 1);
    EXPECT_TRUE(line_store_consistent());
}

TEST(Characters, StyledCharactersBeyondAsciiKeepTheirMarkInTheRecord)
{
    scenario_start();
    Char text[max_line_length + 1] = {'a', 0xE9 | char_typestyle_mark, 0x4E2D | char_typestyle_mark,
                                      'b' | char_typestyle_mark};
    LineRecord* line = make_line(text);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->wide);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(record_char(line, i), text[i]) << i;
    release_line(line);
}

TEST(Characters, TheConsistencyCheckRefusesAWideRecordOfAsciiOnly)
{
    scenario_start();
    use_document({"\xC3\xA9t\xC3\xA9"}, 0, 0, 0, true, true);
    ASSERT_TRUE(first_line->wide);
    EXPECT_TRUE(line_store_consistent());
    // é becomes 'e' in place: the wide form would now hold ASCII only.
    first_line->text[0] = 'e';
    first_line->text[6] = 'e';
    EXPECT_FALSE(line_store_consistent());
    first_line->text[0] = 0xE9;
    first_line->text[6] = 0xE9;
    EXPECT_TRUE(line_store_consistent());
}

TEST(Characters, JoiningLinesCutsAt255CharactersNeverBytes)
{
    scenario_start();
    std::string first;
    for (int i = 0; i < 200; i++)
        first += "\xC3\xA9";  // 200 characters, 400 bytes
    std::string second;
    for (int i = 0; i < 100; i++)
        second += "\xF0\x9F\x98\x80";  // 100 four-byte characters
    use_document({first, second}, 0, 0, 0, true, true);
    const int at = join_line(first_line);
    EXPECT_EQ(at, 200);
    EXPECT_EQ(line_length(), max_line_length);
    const LineView view = line_view(first_line);
    EXPECT_EQ(plain_char(view[199]), 0xE9u);
    EXPECT_EQ(plain_char(view[200]), 0x1F600u);
    EXPECT_EQ(plain_char(view[254]), 0x1F600u);
    EXPECT_TRUE(line_store_consistent());
}

TEST(Characters, TypingAndWordWrapCountCharacters)
{
    scenario_start();
    use_document({""}, 0, 0, 0, true, true);
    setup.insert_mode = 1;
    setup.word_wrap = 1;
    setup.right_margin = 9;
    // Ten characters of seventeen bytes: the wrap comes at the tenth
    // character, past the margin at column 9.
    type_text("\xC3\xA9t\xC3\xA9 \xC3\xA0 \xE4\xB8\xAD\xE6\x96\x87x");
    EXPECT_EQ(cursor_line, first_line);
    type('y');
    write_back(cursor_line, nullptr);
    EXPECT_EQ(document_lines(), (Lines{"\xC3\xA9t\xC3\xA9 \xC3\xA0", "\xE4\xB8\xAD\xE6\x96\x87xy"}));
    EXPECT_EQ(cursor_column, 4);
    EXPECT_TRUE(line_store_consistent());
}

TEST(Characters, OvertypeReplacesAWholeCharacterAndTheCursorStepsOverIt)
{
    scenario_start();
    use_document({"\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80"}, 0, 1, 0, true, true);
    setup.insert_mode = 0;
    type(0xE9);
    EXPECT_EQ(cursor_column, 2);
    cursor_left();
    cursor_left();
    EXPECT_EQ(cursor_column, 0);
    word_right();
    write_back(cursor_line, nullptr);
    EXPECT_EQ(document_lines(), (Lines{"\xE4\xB8\xAD\xC3\xA9\xF0\x9F\x98\x80"}));
}

TEST(Characters, WordsOfAnyScriptMoveAsOneWord)
{
    scenario_start();
    use_document({"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE4\xB8\x96\xE7\x95\x8C don\xE2\x80\x99t"}, 0, 0,
                 0, true, true);
    word_right();
    EXPECT_EQ(cursor_column, 7);
    word_right();
    EXPECT_EQ(cursor_column, 10);
    word_right();
    EXPECT_EQ(cursor_column, 15);
    word_left();  // the typographic apostrophe joins "don't"
    EXPECT_EQ(cursor_column, 10);
}

TEST(Characters, FillAndJustifyCountCharactersAtTheMargin)
{
    scenario_start();
    setup.right_margin = 9;
    justify_from_left = 0;
    const Lines paragraph = {"\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA0\xC3\xA0 \xC5\x93\xC5\x93\xC5\x93\xC5\x93 zz", "",
                             "after"};
    use_document(paragraph, 0, 0, 0, true, true);
    repeat_count = 1;
    format_paragraphs(0);
    EXPECT_EQ(document_lines(),
              (Lines{"\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA0\xC3\xA0", "\xC5\x93\xC5\x93\xC5\x93\xC5\x93 zz", "", "after"}));
    EXPECT_TRUE(line_store_consistent());

    use_document(paragraph, 0, 0, 0, true, true);
    repeat_count = 1;
    format_paragraphs(1);
    // Padded to the margin's column and one, in characters.
    EXPECT_EQ(document_lines(), (Lines{"\xC3\xA9\xC3\xA9\xC3\xA9     \xC3\xA0\xC3\xA0",
                                       "\xC5\x93\xC5\x93\xC5\x93\xC5\x93 zz", "", "after"}));
    EXPECT_TRUE(line_store_consistent());
}

TEST(Characters, CenterCountsCharacters)
{
    scenario_start();
    setup.right_margin = 10;
    use_document({"\xE4\xB8\xAD\xE6\x96\x87"}, 0, 0, 0, true, true);
    repeat_count = 1;
    center_lines();
    EXPECT_EQ(document_lines(), (Lines{"    \xE4\xB8\xAD\xE6\x96\x87"}));
}

TEST(Characters, FindFoldsCaseBeyondAsciiForLowerCasePatternLetters)
{
    scenario_start();
    struct Case {
        const char* pattern;
        const char* text;
        int result;
    } cases[] = {
        {"caf\xC3\xA9", "CAF\xC3\x89!", 0},               // é finds É
        {"CAF\xC3\x89", "caf\xC3\xA9", -1},               // a capital finds only itself
        {"\xCF\x83", "x\xCF\x82", 1},                     // small sigma finds final sigma
        {"\xCF\x83", "\xCE\xA3", 0},                      // and the capital
        {"\xC3\xA9", "e\xCC\x81", -1},                    // é is not e + combining acute
        {"\xE4\xB8\xAD", "\xE4\xB8\xAD\xE6\x96\x87", 0},  // caseless letters match themselves
        {"\xC3\x9F", "STRASSE", -1},                      // sharp s folds to itself, not "ss"
    };
    for (const Case& c : cases) {
        Char text[max_line_length + 1];
        const int n = chars_of_utf8(c.text, text);
        const LineView view{text, nullptr, n};
        EXPECT_EQ(match_in_line(search_pattern(c.pattern), view, 0), c.result) << c.pattern << " in " << c.text;
    }
}

TEST(Characters, ChangeAllReplacesCharactersNotBytes)
{
    scenario_start();
    use_document({"na\xC3\xAFve caf\xC3\xA9 CAF\xC3\x89", "\xE2\x80\x94 caf\xC3\xA9", "a \xE2\x80\x94 b"}, 0, 0, 0,
                 true, true);
    change_from(0, first_line, 0, "caf\xC3\xA9", "\xE5\x92\x96\xE5\x95\xA1");
    EXPECT_EQ(document_lines(), (Lines{"na\xC3\xAFve \xE5\x92\x96\xE5\x95\xA1 \xE5\x92\x96\xE5\x95\xA1",
                                       "\xE2\x80\x94 \xE5\x92\x96\xE5\x95\xA1", "a \xE2\x80\x94 b"}));
    // A change that takes the last character beyond ASCII from a line
    // makes its record an ASCII one again.
    change_from(0, first_line, 0, "\xE2\x80\x94", "-");
    EXPECT_TRUE(nth_line(1)->wide);
    EXPECT_FALSE(nth_line(2)->wide);
    EXPECT_EQ(nth_line(2)->size, line_header_size + 5 + 1);
    EXPECT_TRUE(line_store_consistent());
}

TEST(Characters, UndoPutsWideLinesBackExactly)
{
    scenario_start();
    const Lines before = {"\xC3\xA9t\xC3\xA9", "plain", "\xF0\x9F\x98\x80 x"};
    use_document(before, 0, 0, 0, true, true);
    reset_undo_history();
    undo_command_boundary(0);
    change_from(0, first_line, 0, "t", "\xE4\xB8\xAD");
    undo_command_boundary(0);
    EXPECT_NE(document_lines(), before);
    ASSERT_TRUE(undo_step());
    EXPECT_EQ(document_lines(), before);
    EXPECT_TRUE(line_store_consistent());
    ASSERT_TRUE(redo_step());
    EXPECT_EQ(document_lines(), (Lines{"\xC3\xA9\xE4\xB8\xAD\xC3\xA9", "plain", "\xF0\x9F\x98\x80 x"}));
    EXPECT_TRUE(line_store_consistent());
}

// Found with a document named in UTF-8: a name printed into a message
// showed its bytes one glyph each ("cafÃ©.txt").
TEST(Characters, ANamePrintedIntoAMessageShowsItsCharacters)
{
    scenario_start();
    show_text("Writing %s...");
    print_arg("caf\xC3\xA9 \xE4\xB8\xAD.txt");
    const std::string shown = "Writing caf\xC3\xA9 \xE4\xB8\xAD.txt...";
    EXPECT_EQ(message_row_text().substr(0, shown.size()), shown);
}
