// Formatted output, the message line, the status line and posted messages,
// on the headless screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/headless_backend.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "screen/screen_hooks.h"
#include "screen/text_window.h"
#include "tests/support/test_helpers.h"
#include "text/line_store.h"
#include "text/memory_pool.h"
#include "text/view.h"

namespace {

// Brings up a fresh screen, setup and document, so that each call starts from the same state, also
// when one test calls it again with another width. The status line is drawn last because it uses
// the setup record and memory_unit.
void start_screen(int width, bool colour = false)
{
    // The text layer draws through the screen's hooks.
    install_screen_hooks();
    headless_install(width, colour);
    // A second call in the same test may ask for another width; detection then runs again so that
    // the device's column count agrees with it.
    if (screen_device.columns != width)
        detect_display();
    // The narrow screen gives up one more row because its messages start on row 24 and go on to
    // row 25.
    window_rows = width >= 80 ? 24 : 23;
    // The cell attribute is the high byte of this value: 0x0100 shows as 0x01 and 0x0F00 as 0x0F,
    // which the attribute checks below count on.
    highlight_attribute = colour ? 0x0F00 : 0x0100;
    setup = default_setup_record();
    reset_document(DocumentReset::start_up);
    memory_unit = pool_free_bytes() / 100;  // "100%" whatever the empty line cost
    restore_message_line();
}

// Columns from..to (1-based, inclusive) of a row.
std::string cols(int row, int from, int to)
{
    // Positions are bytes of the row's text, which equal columns only while every cell before them
    // gives one byte. After a character beyond ASCII, which row_text gives in UTF-8, they no
    // longer agree.
    return row_text(row).substr(from - 1, to - from + 1);
}

uint8_t attr(int row, int column)
{
    // Rows and columns are passed from 1, as output_row and output_column count them, while the
    // grid counts from 0.
    return cell_attribute(grid_cells[row - 1][column - 1]);
}

}  // namespace

TEST(FormattedOutput, FormatStopsAtEachConversionUntilItsArgumentComes)
{
    start_screen(80);
    show_text("Margin set at column %u");
    EXPECT_EQ(trimmed(row_text(25)), "Margin set at column");
    // The blank before %u is already out although trimming hides it: 21 characters are written, so
    // the number starts in column 22.
    EXPECT_EQ(output_column, 22);
    print_arg(65);
    EXPECT_EQ(trimmed(row_text(25)), "Margin set at column 65");

    // Several conversions: the text after the last one comes with the last call.
    set_output_position(1, 1);
    print_format("%u of %u lines (%c)");
    print_arg(3u);
    EXPECT_EQ(trimmed(row_text(1)), "3 of");
    // 70000 - 65536 = 4464.
    print_arg(70000);  // only the low 16 bits are printed
    print_arg('x');
    EXPECT_EQ(trimmed(row_text(1)), "3 of 4464 lines (x)");

    // %c from an int, an unknown conversion takes its argument and prints
    // nothing, and a call after the last conversion prints nothing.
    set_output_position(2, 1);
    print_format("[%c][%d][%s]");
    print_arg(static_cast<int>('Q'));
    print_arg(12);
    print_arg("end");
    print_arg("extra");
    EXPECT_EQ(trimmed(row_text(2)), "[Q][][end]");
}

TEST(FormattedOutput, PercentInsideAStringArgumentIsAnOrdinaryCharacter)
{
    start_screen(80);
    // The blank after %s appears only once the argument has come: 1 + 10 + 1 characters end in
    // column 12 and leave the output at column 13. If the argument were scanned as a format, its
    // %u would stop the output there.
    show_text(" %s ");
    print_arg("50% off %u");
    EXPECT_EQ(cols(25, 1, 13), " 50% off %u  ");
    EXPECT_EQ(output_column, 13);
}

// The reverse-video switches belong to the program's own strings: in a
// string argument (a name) 0xFE and 0xFF are characters of one column each.
TEST(FormattedOutput, VideoSwitchBytesOfAStringArgumentShowAsCharacters)
{
    start_screen(80);
    show_text("[%s]");
    // The literal is split because a hex escape takes in all hex digits that follow, and b and c
    // are hex digits.
    print_arg("a\xFE"
              "b\xFF"
              "c");
    // Each of the two bytes shows its low seven bits: 0xFE gives 0x7E, the tilde, and 0xFF gives
    // 0x7F.
    EXPECT_EQ(cols(25, 1, 7), "[a~b\x7f"
                              "c]");
    for (int column : {1, 2, 4, 6, 7})
        EXPECT_EQ(attr(25, column), 0x07) << column;
    EXPECT_EQ(attr(25, 3), 0x01) << "shown like any byte with bit 7 set";
    EXPECT_EQ(attr(25, 5), 0x01);
    EXPECT_EQ(output_column, 8);

    // Inside a reversed message the name does not end the reverse video.
    show_text("\xFE<%s>\xFF");
    print_arg("x\xFFy");
    EXPECT_EQ(cols(25, 1, 5), "<x\x7fy>");
    EXPECT_EQ(attr(25, 2), 0x70);
    // Column 4 is the y after the name's 0xFF; its reverse attribute shows that the byte switched
    // nothing off.
    EXPECT_EQ(attr(25, 4), 0x70);
    EXPECT_EQ(attr(25, 5), 0x70);

    // On a narrow screen they count for the break at a word: a name that
    // would pass the edge goes to row 25 whole.
    start_screen(40);
    show_text("File %s here");
    // "File " takes 5 columns and the name 36, which makes 41 on a screen of 40. Counted without
    // its six 0xFE bytes the name would end in column 35 and stay on row 24.
    print_arg((std::string(30, 'n') + std::string(6, '\xFE')).c_str());
    EXPECT_EQ(trimmed(row_text(24)), "File");
    EXPECT_EQ(trimmed(row_text(25)).substr(0, 36), std::string(30, 'n') + std::string(6, '~'));
}

TEST(FormattedOutput, PrintUnsignedHasNoPaddingAndUsesSixteenBits)
{
    start_screen(80);
    set_output_position(3, 1);
    print_unsigned(0);
    put_char(' ');
    print_unsigned(65535);
    put_char(' ');
    // The value is cut to its low 16 bits, so 65536 + 7 prints as 7.
    print_unsigned(65536 + 7);
    EXPECT_EQ(trimmed(row_text(3)), "0 65535 7");

    // Line counts of long documents keep all their digits.
    set_output_position(4, 1);
    print_format("Line %u of %u");
    // The L and UL suffixes matter: a long argument is printed whole, while the plain int 70000 in
    // the test above lost its high bits.
    print_arg(40000L);
    print_arg(123456UL);
    EXPECT_EQ(trimmed(row_text(4)), "Line 40000 of 123456");
}

TEST(FormattedOutput, NarrowScreenBreaksBeforeTheFirstWordThatWouldPassTheEdge)
{
    const char* message = "Cannot write the file because the disk is full now";
    ASSERT_EQ(std::strlen(message), 50u);

    start_screen(40);
    // The text up to "disk" is 38 characters long; a blank and "is" would end in column 41, so the
    // break comes before "is" and the blank at the break is dropped.
    show_text(message);
    EXPECT_EQ(trimmed(row_text(24)), "Cannot write the file because the disk");
    EXPECT_EQ(trimmed(row_text(25)), "is full now");

    // Started further right than column 12, the rest continues at column 5.
    restore_message_line();
    // From column 15 "Cannot write the file" ends in column 35, and " because" would reach column
    // 43.
    show_text_at(15, message, 0);
    EXPECT_EQ(cols(24, 1, 14), std::string(14, ' '));
    EXPECT_EQ(trimmed(row_text(24)), std::string(14, ' ') + "Cannot write the file");
    EXPECT_EQ(trimmed(row_text(25)), "    because the disk is full now");
}

TEST(FormattedOutput, NarrowScreenContinuesAtTheFormatsStartColumnUpToTwelve)
{
    start_screen(40);
    // From column 10 the first part ends in column 38 and " new" would reach column 42. The second
    // row starts at column 10 again, under the first.
    show_text_at(10, "Replace the old text with the new one everywhere?", 0);
    EXPECT_EQ(trimmed(row_text(24)), "         Replace the old text with the");
    EXPECT_EQ(trimmed(row_text(25)), "         new one everywhere?");
}

TEST(FormattedOutput, WideScreenDropsTextPastTheRightEdge)
{
    start_screen(80);
    std::string message;
    // The text has no blanks, so there is no word to break at and the cut falls exactly at the
    // edge.
    for (int i = 0; message.size() < 100; ++i)
        message += static_cast<char>('a' + i % 26);
    show_text(message.c_str());
    EXPECT_EQ(row_text(25), message.substr(0, 80));
    EXPECT_EQ(trimmed(row_text(24)), "");
    // The output column keeps counting past the edge, to 100 + 1, while the cursor stays on the
    // last cell, which is index 79 counted from 0.
    EXPECT_EQ(output_column, 101);
    EXPECT_EQ(cursor_row, 24);
    EXPECT_EQ(cursor_col, 79);
}

TEST(PutChar, TabMovesToTheNextMultipleOfEightWithinTheScreen)
{
    struct Case {
        int from, to;
    };
    // The stops are columns 8, 16 and so on, counted from 1, and a tab on a stop goes to the next
    // one: 8 gives 16. From column 80 there is no further stop on the screen, so the output stays.
    for (Case c : std::vector<Case>{{1, 8}, {7, 8}, {8, 16}, {15, 16}, {77, 80}, {80, 80}}) {
        start_screen(80);
        set_output_position(5, 1);
        // One character fewer than the start column brings the output to that column.
        for (int i = 1; i < c.from; ++i)
            put_char('x');
        put_char('\t');
        EXPECT_EQ(output_column, c.to) << "from " << c.from;
        EXPECT_EQ(cursor_col + 1, c.to) << "from " << c.from;
        // Nothing is written over the skipped cells.
        EXPECT_EQ(trimmed(row_text(5)), std::string(c.from - 1, 'x')) << "from " << c.from;
    }
}

TEST(PutChar, ReverseVideoSwitchesTakeNoColumn)
{
    start_screen(80);
    // Six bytes go out but only four take a column, so the output ends at column 5. The literal is
    // split to keep the letters out of the hex escapes.
    show_text("a\xFE"
              "bc\xFF"
              "d");
    EXPECT_EQ(trimmed(row_text(25)), "abcd");
    EXPECT_EQ(attr(25, 1), 0x07);
    EXPECT_EQ(attr(25, 2), 0x70);
    EXPECT_EQ(attr(25, 3), 0x70);
    EXPECT_EQ(attr(25, 4), 0x07);
    EXPECT_EQ(output_column, 5);
}

TEST(PutChar, TypestyledByteShowsItsLowBitsInTheHighlightAttribute)
{
    start_screen(80);
    // Starting at column 79 takes the output over the right edge within three characters: two fit,
    // and the third must not overwrite column 80.
    set_output_position(3, 79);
    put_char(0x80 | 'B');
    EXPECT_EQ(cursor_col, 79);  // moved one right
    put_char(0x80 | 'C');       // in column 80 the cursor stays
    EXPECT_EQ(cursor_col, 79);
    put_char('d');  // column 81: dropped
    // The grid counts from 0, so row 3, column 79 is [2][78]. The cell holds the plain letter, and
    // the typestyle shows only in the attribute.
    EXPECT_EQ(grid_cells[2][78], glyph_cell('B', 0x01));
    EXPECT_EQ(grid_cells[2][79], glyph_cell('C', 0x01));

    set_output_position(4, 1);
    // The highlight is read when the character is put, so the new value takes effect at once; the
    // unmarked y after it goes back to 0x07.
    highlight_attribute = 0x0F00;
    put_char(0x80 | 'x');
    put_char('y');
    EXPECT_EQ(cols(4, 1, 2), "xy");
    EXPECT_EQ(attr(4, 1), 0x0F);
    EXPECT_EQ(attr(4, 2), 0x07);
}

TEST(PutChar, BellBarBackspaceAndLineFeed)
{
    start_screen(80);
    // The count is compared with its value at the start, so bells from earlier tests don't matter.
    const int bells = headless_bell_count();
    set_output_position(2, 1);
    put_char(0x07);
    EXPECT_EQ(headless_bell_count(), bells + 1);
    EXPECT_EQ(output_column, 1);
    // This byte has bit 7 set but is not taken as a styled character: the cell keeps 0xB3 itself
    // and not its low bits, 0x33.
    put_char(0xB3);
    EXPECT_EQ(output_column, 2);
    EXPECT_EQ(cell_content(grid_cells[1][0]), 0xB3u);

    put_char('z');
    // The z in column 2 had moved the output to column 3; the backspace goes back to column 2 and
    // blanks it.
    put_char(0x08);
    EXPECT_EQ(output_column, 2);
    EXPECT_EQ(cols(2, 2, 2), " ");
    set_output_position(2, 1);
    put_char(0x08);  // column 1: nothing moves
    EXPECT_EQ(output_column, 1);
    EXPECT_EQ(cell_content(grid_cells[1][0]), 0xB3u);

    set_output_position(2, 10);
    // A line feed also returns to column 1; the cursor follows, with its row and column counted
    // from 0.
    put_char('\n');
    EXPECT_EQ(output_row, 3);
    EXPECT_EQ(output_column, 1);
    EXPECT_EQ(cursor_row, 2);
    EXPECT_EQ(cursor_col, 0);

    // The output row stops at the last window row.
    set_output_position(24, 5);
    put_char('\n');
    EXPECT_EQ(output_row, 24);
}

TEST(MessageLine, ShowTextAtWithNegativeCursorModeReturnsToColumnOne)
{
    start_screen(40);
    // The text is written from column 8 of row 24, the message row of a narrow screen, and the
    // cursor then goes to the start of that row instead of staying after the text.
    show_text_at(8, "Choose", -1);
    EXPECT_EQ(output_row, 24);
    EXPECT_EQ(output_column, 1);
    EXPECT_EQ(cursor_row, 23);
    EXPECT_EQ(cursor_col, 0);
    EXPECT_EQ(trimmed(row_text(24)), "       Choose");
    EXPECT_EQ(trimmed(row_text(25)), "");  // the status line went with it
}

TEST(MessageLine, ShowTextAndStatusPutsTheCursorBackOnTheText)
{
    start_screen(80);
    // The column counts from 0 here, so the output goes back to column 5 of row 1, where the
    // cursor stands in the text.
    cursor_column = 4;
    show_text_and_status("New File");
    EXPECT_EQ(trimmed(row_text(25)).substr(0, 8), "New File");
    // The percentage field starts six columns before the width, 80 - 6 = 74, and takes six columns
    // when it shows 100.
    EXPECT_EQ(cols(25, 74, 79), " 100% ");
    EXPECT_EQ(output_row, 1);
    EXPECT_EQ(output_column, 5);
    EXPECT_EQ(cursor_row, 0);
    EXPECT_EQ(cursor_col, 4);
}

TEST(MessageLine, ClearBottomRowsBlanksRowsTwentyFourAndTwentyFive)
{
    start_screen(80);
    set_output_position(24, 1);
    print_format("row 24");
    show_text("row 25");
    // Reverse video is left on deliberately: the blanks must still come out in the normal
    // attribute, and the clearing must switch it off.
    reverse_video_on();
    clear_bottom_rows();
    EXPECT_EQ(trimmed(row_text(24)), "");
    EXPECT_EQ(trimmed(row_text(25)), "");
    EXPECT_EQ(attr(25, 1), 0x07);
    EXPECT_EQ(cursor_row, 23);
    EXPECT_EQ(cursor_col, 0);
    EXPECT_FALSE(screen_device.reversed);
}

TEST(MessageLine, MessageRowDependsOnTheWidth)
{
    start_screen(80);
    EXPECT_EQ(message_row(), 25);
    start_screen(40);
    EXPECT_EQ(message_row(), 24);
}

TEST(StatusLine, FieldColumnsAndAttributes)
{
    // The fields are packed from the right, so an absent one lets the others move. At width 80 the
    // percentage starts at 74, " Ins" takes 70 to 73 and " Wrap" 65 to 69, or 69 to 73 without "
    // Ins". "Low Memory!" ends two blanks before the leftmost field: with both shown it takes 52
    // to 62. It appears at 5 and 9 percent but not at 10.
    struct Case {
        int width;
        bool insert, wrap;
        int percent;
        int low_column;  // 0: no "Low Memory!"
        int wrap_column, insert_column;
    };
    const std::vector<Case> cases = {
        {80, true, true, 5, 52, 65, 70},  {80, false, false, 100, 0, 0, 0}, {80, true, false, 5, 57, 0, 70},
        {80, false, true, 5, 56, 69, 0},  {80, false, false, 5, 61, 0, 0},  {80, true, true, 50, 0, 65, 70},
        {80, false, false, 9, 61, 0, 0},  {80, false, false, 10, 0, 0, 0},  {40, true, true, 5, 12, 25, 30},
        {40, false, false, 100, 0, 0, 0}, {40, true, false, 9, 17, 0, 30},  {40, false, true, 10, 0, 29, 0},
    };
    for (const Case& c : cases) {
        start_screen(c.width);
        // These come after start_screen, which puts the setup record and memory_unit back to their
        // starting values; the line must then be drawn again to show them.
        setup.insert_mode = c.insert;
        setup.word_wrap = c.wrap;
        // The status line shows the free bytes divided by this unit, so dividing them by the
        // wanted percentage makes it show that percentage.
        memory_unit = pool_free_bytes() / static_cast<uint32_t>(c.percent);
        restore_message_line();

        std::string expected(c.width, ' ');
        std::string reverse(c.width, '.');
        // Builds two pictures of the row, one of its text and one of its video, where r marks a
        // reversed column. Comparing whole rows also catches stray text or reverse video in the
        // gaps between fields.
        auto place = [&](int column, const std::string& text, bool reversed) {
            expected.replace(column - 1, text.size(), text);
            if (reversed)
                reverse.replace(column - 1, text.size(), std::string(text.size(), 'r'));
        };
        const int k = c.width - 6;
        std::string percent_field = " ";
        percent_field += std::to_string(c.percent);
        percent_field += "% ";
        place(k, percent_field, true);
        if (c.insert)
            place(c.insert_column, " Ins", true);
        if (c.wrap)
            place(c.wrap_column, " Wrap", true);
        // The warning is the one field in normal video, so it leaves no r in the second picture.
        if (c.low_column)
            place(c.low_column, "Low Memory!", false);

        std::string shown_reverse;
        for (int col = 1; col <= c.width; ++col)
            shown_reverse += attr(25, col) == 0x70 ? 'r' : '.';
        const std::string label = std::to_string(c.width) + " cols, ins " + std::to_string(c.insert) + ", wrap " +
                                  std::to_string(c.wrap) + ", " + std::to_string(c.percent) + "%";
        EXPECT_EQ(row_text(25), expected) << label;
        EXPECT_EQ(shown_reverse, reverse) << label;
        EXPECT_FALSE(screen_device.reversed) << label;
    }
}

TEST(StatusLine, UnmeasuredPoolDoesNotDivideByZero)
{
    start_screen(80);
    // A unit of zero can't be divided by; the line then shows 100 percent.
    memory_unit = 0;
    restore_message_line();
    EXPECT_EQ(cols(25, 74, 79), " 100% ");
}

TEST(StatusLine, RulerTakesTheStatusLinesPlace)
{
    start_screen(80);
    show_text("leftover");
    // Must be set before the redraw, because restore_message_line reads it to decide what row 25
    // shows.
    setup.ruler_on = 1;
    restore_message_line();
    // The ruler (drawn elsewhere) owns row 25 now: no status fields here.
    EXPECT_NE(cols(25, 74, 79), " 100% ");
}

TEST(PostedMessage, ShownOnceWithOneBellAndGoneAfterTheNextUpdate)
{
    start_screen(80);
    const int bells = headless_bell_count();
    post_message("First message");
    // Only one message can wait: the second replaces the first, so the update shows one text and
    // rings one bell.
    post_message("Second");
    EXPECT_EQ(headless_bell_count(), bells);  // nothing shown yet
    update_screen();
    EXPECT_EQ(headless_bell_count(), bells + 1);
    // The message is shown with a blank on each side, all in reverse video: 1 + 6 + 1 = 8 columns.
    EXPECT_EQ(cols(25, 1, 8), " Second ");
    EXPECT_EQ(cols(25, 9, 15), "       ");
    for (int col = 1; col <= 8; ++col)
        EXPECT_EQ(attr(25, col), 0x70) << col;
    EXPECT_EQ(attr(25, 9), 0x07);
    EXPECT_TRUE(message_shown);
    // The waiting text is emptied once shown, and message_shown remembers that the next update has
    // to put the status line back.
    EXPECT_EQ(pending_message[0], 0);

    update_screen();  // the following update removes it
    EXPECT_EQ(cols(25, 1, 8), "        ");
    EXPECT_EQ(cols(25, 74, 79), " 100% ");
    EXPECT_FALSE(message_shown);
    update_screen();
    // The later updates find no waiting text, so the bell count stays where the first one left it.
    EXPECT_EQ(headless_bell_count(), bells + 1);
}

TEST(PostedMessage, NarrowScreenShowsItOnRowTwentyFiveUnbroken)
{
    start_screen(40);
    post_message("Cannot write the file because the disk is full");
    update_screen();
    // Unlike show_text, a posted message doesn't break at a word: the leading blank and the first
    // 39 characters fill the 40 columns, and the rest is dropped.
    EXPECT_EQ(row_text(25), " Cannot write the file because the disk ");
    EXPECT_EQ(trimmed(row_text(24)), "");
}

TEST(PostedMessage, KeepsItsOwnCopyAndEndsMacroRecordingAndPlayback)
{
    start_screen(80);
    char buffer[32];
    std::strcpy(buffer, "Disk full");
    macro_state = MacroState::recording;
    post_message(buffer);
    EXPECT_EQ(macro_state, MacroState::idle);
    // Overwriting the caller's buffer before the update shows that the message on the screen comes
    // from a copy made when it was posted.
    std::strcpy(buffer, "XXXXXXXXX");
    macro_state = MacroState::playing;
    // Source and destination are the same array here, so the text has to survive being copied onto
    // itself.
    post_message(pending_message);  // re-posting the pending text itself
    EXPECT_EQ(macro_state, MacroState::idle);
    update_screen();
    EXPECT_EQ(cols(25, 1, 11), " Disk full ");

    // An over-long message is cut, not overrun.
    std::string longer(400, 'm');
    post_message(longer.c_str());
    EXPECT_EQ(std::strlen(pending_message), 255u);
}

// Characters beyond ASCII take the columns of the width rule, in the
// attribute a byte would have: the highlight when styled, else the current
// one (reverse video for a found text).
TEST(PutTextChar, CharactersBeyondAsciiTakeTheirColumns)
{
    start_screen(80);
    set_output_position(3, 1);
    put_text_char(0xE9);
    // This character takes two columns, 2 and 3, as does the next one, 4 and 5. The combining
    // accent gets column 6 to itself and z column 7, which leaves the output at column 8.
    put_text_char(0x4E2D);
    reverse_video_on();
    put_text_char(0x1F600);
    reverse_video_off();
    put_text_char(char_typestyle_mark | 0x0301);
    put_text_char('z');
    EXPECT_EQ(output_column, 8);
    EXPECT_EQ(cursor_col + 1, 8);
    // The 12 bytes are the UTF-8 forms in order, 2 + 3 + 4 + 2 + 1, for seven columns; the
    // attribute checks below go by column and not by byte.
    EXPECT_EQ(row_text(3).substr(0, 12), "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xCC\x81z");
    EXPECT_EQ(attr(3, 1), 0x07);
    EXPECT_EQ(attr(3, 4), 0x70);
    // Both columns of a wide character carry the attribute, so reverse video covers it whole.
    EXPECT_EQ(attr(3, 5), 0x70);
    EXPECT_EQ(attr(3, 6), 0x01);
    EXPECT_EQ(attr(3, 7), 0x07);

    // In the last column a wide character has no room: the stand-in.
    set_output_position(4, 80);
    put_text_char(0x4E2D);
    EXPECT_EQ(cols(4, 80, 80), ">");
    EXPECT_EQ(cursor_col + 1, 80);
}
