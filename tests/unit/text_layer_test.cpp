// The text layer alone, linked without the screen above it: its hooks keep
// their defaults, so editing changes the document just as in the program
// while nothing is drawn and no message is posted. That the executable
// links at all shows the layer needs nothing above it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/headless_backend.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "text/cursor_movement.h"
#include "text/cut_paste.h"
#include "text/line_store.h"
#include "text/repeat_count.h"
#include "text/typing.h"
#include "text/view.h"

namespace {

using Lines = std::vector<std::string>;

void start_text_layer()
{
    headless_install(80, false);
    setup = default_setup_record();
    setup.insert_mode = 1;
    reset_document(DocumentReset::start_up);
}

void type(const std::string& keys)
{
    for (unsigned char key : keys) {
        last_key = key;
        type_char();
    }
}

Lines lines_of_document()
{
    Lines lines;
    for (const LineRecord* line = first_line; line != nullptr; line = line->next)
        lines.emplace_back(line_string(line));
    return lines;
}

bool screen_is_blank()
{
    for (int row = 1; row <= screen_height(); row++)
        if (headless_row_text(row).find_first_not_of(' ') != std::string::npos)
            return false;
    return true;
}

}  // namespace

TEST(TextLayerAlone, TypingEnterAndBackspaceEditTheDocumentWithNothingDrawn)
{
    start_text_layer();
    type("ab");
    enter_key();
    type("cd");
    EXPECT_EQ(lines_of_document(), (Lines{"ab", "cd"}));
    EXPECT_EQ(cursor_column, 2);

    line_start();
    backspace_key();  // at the start of a line: joins it to the one above
    EXPECT_EQ(lines_of_document(), (Lines{"abcd"}));
    EXPECT_EQ(cursor_column, 2);
    EXPECT_TRUE(document_modified);
    EXPECT_TRUE(screen_is_blank());
    EXPECT_TRUE(line_store_consistent());
}

TEST(TextLayerAlone, AFullLineRefusesTheKeyWithNoMessageLineToTellIt)
{
    start_text_layer();
    type(std::string(max_line_length, 'x'));
    type("y");
    EXPECT_EQ(lines_of_document(), (Lines{std::string(max_line_length, 'x')}));
    EXPECT_TRUE(screen_is_blank());
    EXPECT_TRUE(line_store_consistent());
}

TEST(TextLayerAlone, WordWrapAndMovementWorkOnTheViewAlone)
{
    start_text_layer();
    setup.word_wrap = 1;
    setup.right_margin = 10;
    type("one two three");
    EXPECT_EQ(lines_of_document(), (Lines{"one two", "three"}));
    document_start();
    EXPECT_EQ(cursor_line, first_line);
    EXPECT_EQ(cursor_column, 0);
    word_right();
    EXPECT_EQ(cursor_column, 4);
    cursor_down();
    EXPECT_EQ(cursor_line, first_line->next);
    EXPECT_EQ(top_line, first_line);  // both lines are in the window
    EXPECT_TRUE(screen_is_blank());
}

TEST(TextLayerAlone, CutAndPasteMoveLinesThroughThePasteBuffer)
{
    start_text_layer();
    type("first");
    enter_key();
    type("second");
    enter_key();
    type("third");
    document_start();
    repeat_count = 1;
    cut_command();  // no block marked: the cursor line goes
    EXPECT_EQ(lines_of_document(), (Lines{"second", "third"}));
    cursor_down();
    paste_command();
    EXPECT_EQ(lines_of_document(), (Lines{"second", "first", "third"}));
    EXPECT_TRUE(screen_is_blank());
    EXPECT_TRUE(line_store_consistent());
}
