// The menu driver, the menu delay, the yes/no question, line input and
// number input, on the headless screen.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "app/command_menu.h"
#include "commands/menu.h"
#include "files/file_menu.h"
#include "files/print_preparation.h"
#include "platform/headless_backend.h"
#include "platform/key_input.h"
#include "screen/message_line.h"
#include "tests/support/scenario.h"
#include "text/line_store.h"

namespace {

// Starts the program and queues the keys for a direct call.
void start_with(const std::string& keys, int columns = 80)
{
    ScenarioOptions o;
    o.columns = columns;
    scenario_start(o);
    scenario_queue(keys);
}

// Calls a dialogue that is left waiting for more keys; gives back the
// screen at the moment it waited.
template <typename F> ScenarioResult screen_while_waiting(F call)
{
    try {
        call();
        ADD_FAILURE() << "the dialogue finished";
    } catch (const HeadlessInputExhausted&) {
    }
    return scenario_snapshot();
}

// Columns (1-based) of row 25 shown in reverse video.
std::string reversed_text(const ScenarioResult& r, int row = 25)
{
    std::string s;
    for (size_t c = 0; c < r.rows[row - 1].size(); c++)
        if (r.attributes[row - 1][c] == 0x70)
            s += r.rows[row - 1][c];
    return s;
}

}  // namespace

TEST(MenuLine, ShowsTitleKeywordsAndTheHighlightedKeyword)
{
    start_with("");
    ScenarioResult r = screen_while_waiting([] { run_menu(command_menu_table); });
    EXPECT_EQ(r.rows[24].substr(0, 63), "COMMAND: Appear Cut Dup File Macro Paste Quit Search Typestyle ");
    EXPECT_EQ(reversed_text(r), "Appear");
    EXPECT_EQ(r.attributes[24][8], 0x07);   // the blank after the title
    EXPECT_EQ(r.attributes[24][15], 0x07);  // the blank after "Appear"
    EXPECT_EQ(r.cursor_row, 25);
    EXPECT_EQ(r.cursor_column, 1);
}

TEST(MenuLine, SpaceAndBackspaceMoveTheHighlightAndWrap)
{
    struct Case {
        const char* keys;
        const char* highlighted;
    } cases[] = {
        {" ", "Dup"},
        {"  ", "Typestyle"},
        {"   ", "Cut"},           // past the last keyword back to the first
        {"<Bksp>", "Typestyle"},  // before the first keyword to the last
        {"<Bksp><Bksp>", "Dup"},
        {"  <Bksp>", "Dup"},
    };
    for (auto& c : cases) {
        start_with(c.keys);
        ScenarioResult r = screen_while_waiting([] { run_menu(block_menu_table); });
        EXPECT_EQ(reversed_text(r), c.highlighted) << c.keys;
        EXPECT_EQ(r.rows[24].substr(0, 25), "BLOCK: Cut Dup Typestyle ") << c.keys;
    }
}

TEST(MenuLine, ChoicesByEnterAndByFirstLetter)
{
    struct Case {
        const char* keys;
        int result;
        int bells;
    } cases[] = {
        {"<Enter>", 'a', 0}, {"  <Enter>", 'd', 0}, {"<Bksp><Enter>", 't', 0}, {"T", 't', 0}, {"t", 't', 0},
        {"Q", 'q', 0},       {"xs", 's', 1},  // a letter that starts no keyword beeps, the menu stays
        {"<F2>zp", 'p', 2},  {"<Esc>", 0, 0},
    };
    for (auto& c : cases) {
        start_with(c.keys);
        int bells = headless_bell_count();
        EXPECT_EQ(run_menu(command_menu_table), c.result) << c.keys;
        EXPECT_EQ(headless_bell_count() - bells, c.bells) << c.keys;
    }
    // '?' shows the help of the highlighted keyword (left with ExitHelp),
    // then cancels the menu.
    start_with(" ?e");
    EXPECT_EQ(run_menu(command_menu_table), 0);
}

TEST(MenuLine, CancellingRestoresTheMessageLine)
{
    start_with("<Esc>");
    EXPECT_EQ(run_menu(command_menu_table), 0);
    ScenarioResult r = scenario_snapshot();
    EXPECT_EQ(r.rows[24].substr(0, 60), std::string(60, ' '));
    EXPECT_EQ(r.rows[24].substr(73, 6), " 100% ");
}

TEST(MenuLine, QuestionMarkWithoutHelpPagesOnlyCancels)
{
    for (const MenuTable* m : {&line_spacing_menu_table, &help_menu_table, &spell_menu_table}) {
        start_with("?");
        EXPECT_EQ(run_menu(*m), 0) << m->title;
        EXPECT_STREQ(pending_message, "") << m->title;
        EXPECT_EQ(scenario_snapshot().rows[24].substr(0, 40), std::string(40, ' '));
    }
    start_with("?");
    EXPECT_EQ(ask_yes_no("Erase ENTIRE Memory? ", "No Yes"), -1);
    EXPECT_STREQ(pending_message, "");
}

TEST(MenuLine, FindChoiceFoldsOnlyLetters)
{
    const char* kw = "BAK_file Display Ext Menu_delay Remember Write";
    EXPECT_EQ(find_choice(kw, 'b', 0), 'b');
    EXPECT_EQ(find_choice(kw, 'M', 0), 'm');
    EXPECT_EQ(find_choice(kw, 'x', 0), 0);
    EXPECT_EQ(find_choice(kw, 0, 4), 'm');
    EXPECT_EQ(find_choice(kw, 0, 7), 0);
    EXPECT_EQ(find_choice("On/Off Tab", '/', 0), 0);
    // Two keywords with one letter: the earlier one is chosen.
    EXPECT_EQ(find_choice("Text Tab", 'T', 0), 't');
    EXPECT_EQ(find_choice("Ignore Change Add_to_Dictionary ExitSpell", 'e', 0), 'e');
}

TEST(MenuLine, CursorKeyOutsideACommandMenuBeeps)
{
    start_with("<Down><C-Right>n");
    LineRecord* line = cursor_line;
    int bells = headless_bell_count();
    EXPECT_EQ(run_menu(typestyle_menu_table), 'n');
    EXPECT_EQ(headless_bell_count() - bells, 2);
    EXPECT_EQ(mark_line, nullptr);
    EXPECT_EQ(cursor_line, line);
}

TEST(MenuLine, NarrowScreenBreaksTheMenuOntoRow25)
{
    start_with("", 40);
    ScenarioResult r = screen_while_waiting([] { run_menu(command_menu_table); });
    EXPECT_EQ(r.rows[23].substr(0, 9), "COMMAND: ");
    std::string both = r.rows[23] + r.rows[24];
    for (const char* word : {"Appear", "Cut", "Macro", "Search", "Typestyle"})
        EXPECT_NE(both.find(word), std::string::npos) << word;
    EXPECT_EQ(reversed_text(r, 24), "Appear");
}

TEST(MenuCatalogue, EveryMenuHasItsKeywordsCountAndHelpPages)
{
    struct Case {
        const MenuTable* menu;
        const char* title;
        int count;
        std::vector<int> help;
    } cases[] = {
        {&command_menu_table, "COMMAND: ", 9, {2, 34, 35, 36, 47, 48, 49, 50, 56}},
        {&block_menu_table, "BLOCK: ", 3, {34, 35, 56}},
        {&appear_menu_table, "APPEAR: ", 8, {3, 4, 5, 6, 21, 22, 26, 33}},
        {&ruler_menu_table, "RULER: ", 3, {23, 24, 25}},
        {&setup_menu_table, "SETUP: ", 6, {27, 28, 29, 30, 31, 32}},
        {&page_menu_table, "PAGE: ", 8, {7, 8, 12, 16, 17, 18, 19, 20}},
        {&footer_menu_table, "FOOTER: ", 3, {9, 10, 11}},
        {&header_menu_table, "HEADER: ", 3, {13, 14, 15}},
        {&line_spacing_menu_table, "LINE SPACING: ", 3, {}},
        {&typestyle_menu_table, "TYPESTYLE: ", 3, {57, 58, 59}},
        {&search_menu_table, "SEARCH: ", 3, {51, 54, 55}},
        {&change_menu_table, "CHANGE: ", 2, {52, 53}},
        {&help_menu_table, "HELP: ", 6, {}},
        {&file_menu_table, "FILE: ", 7, {37, 38, 39, 40, 44, 45, 46}},
        {&print_menu_table, "PRINT: ", 3, {41, 42, 43}},
        {&spell_menu_table, "SPELL: ", 4, {}},
    };
    for (auto& c : cases) {
        EXPECT_STREQ(c.menu->title, c.title);
        EXPECT_EQ(c.menu->count, c.count) << c.title;
        // The keyword string has exactly `count` keywords, single spaces.
        int words = 1;
        for (const char* p = c.menu->keywords; *p; p++)
            words += *p == ' ';
        EXPECT_EQ(words, c.count) << c.title;
        EXPECT_LT(std::strlen(c.menu->keywords) + 2, 100u) << c.title;
        if (c.help.empty()) {
            EXPECT_EQ(c.menu->help_pages, nullptr) << c.title;
        } else {
            ASSERT_NE(c.menu->help_pages, nullptr) << c.title;
            for (int i = 0; i < c.count; i++)
                EXPECT_EQ(c.menu->help_pages[i], c.help[i]) << c.title << i;
        }
    }
    EXPECT_STREQ(command_menu_table.keywords, "Appear Cut Dup File Macro Paste Quit Search Typestyle");
    EXPECT_STREQ(file_menu_table.keywords, "Read Write Transfer Print Insert Spelling Erase_memory");
    EXPECT_STREQ(search_menu_table.keywords, "Change Find Line_Number");
}

TEST(MenuCatalogue, RowsGiveTheMenuLineAndEveryChoiceOfARunMenuHasAHandler)
{
    // The menus that run a handler per keyword, and those whose caller acts
    // on the letter with state of its own.
    const MenuTable* run_by_rows[] = {
        &command_menu_table, &block_menu_table,  &appear_menu_table, &ruler_menu_table,        &setup_menu_table,
        &page_menu_table,    &footer_menu_table, &header_menu_table, &line_spacing_menu_table, &search_menu_table,
        &change_menu_table,  &file_menu_table,   &print_menu_table,
    };
    const MenuTable* run_by_letter[] = {&typestyle_menu_table, &help_menu_table, &spell_menu_table};
    auto check_rows = [](const MenuTable* m, bool handlers) {
        std::string line;
        for (int i = 0; i < m->count; i++) {
            const MenuRow& row = m->rows[i];
            line += (i > 0 ? " " : "") + std::string(row.keyword);
            EXPECT_EQ(row.handler != nullptr, handlers) << m->title << row.keyword;
            if (m->help_pages != nullptr)
                EXPECT_EQ(row.help_page, m->help_pages[i]) << m->title << row.keyword;
            else
                EXPECT_EQ(row.help_page, no_help_page) << m->title << row.keyword;
            // The first letter chooses the row: no two rows share one.
            for (int j = 0; j < i; j++)
                EXPECT_NE(std::tolower(m->rows[j].keyword[0]), std::tolower(row.keyword[0])) << m->title << row.keyword;
        }
        EXPECT_EQ(line, m->keywords) << m->title;
    };
    for (const MenuTable* m : run_by_rows)
        check_rows(m, true);
    for (const MenuTable* m : run_by_letter)
        check_rows(m, false);
}

TEST(MenuDelay, KeysTypedAheadKeepTheMenuOff)
{
    ScenarioOptions o;
    o.menu_delay = 500;
    scenario_start(o);
    scenario_queue("c");
    show_menu_line(command_menu_table.title, command_menu_table.keywords, 1);
    EXPECT_FALSE(menu_shown);
    EXPECT_EQ(scenario_snapshot().rows[24].find("COMMAND"), std::string::npos);
    // Once one menu of the command was drawn, the next ones appear at once.
    menu_shown = true;
    show_menu_line(block_menu_table.title, block_menu_table.keywords, 1);
    EXPECT_EQ(scenario_snapshot().rows[24].substr(0, 7), "BLOCK: ");
}

TEST(MenuDelay, APauseShowsTheMenuAndTheRestOfTheCommandFollowsAtOnce)
{
    ScenarioOptions o;
    o.menu_delay = 500;
    scenario_start(o);
    // No key arrives during the polls: the menu is drawn.
    show_menu_line(command_menu_table.title, command_menu_table.keywords, 1);
    EXPECT_TRUE(menu_shown);
    EXPECT_EQ(scenario_snapshot().rows[24].substr(0, 9), "COMMAND: ");
    // A later menu of the same command is drawn although a key is waiting.
    scenario_queue("b");
    show_menu_line(typestyle_menu_table.title, typestyle_menu_table.keywords, 1);
    EXPECT_EQ(scenario_snapshot().rows[24].substr(0, 11), "TYPESTYLE: ");
}

TEST(MenuDelay, ZeroDrawsAtOnceAndPlaybackNeverDraws)
{
    start_with("");
    EXPECT_TRUE(menu_may_show());
    EXPECT_TRUE(menu_shown);

    menu_shown = false;
    macro_state = MacroState::playing;
    EXPECT_FALSE(menu_may_show());
    show_menu_line(command_menu_table.title, command_menu_table.keywords, 1);
    EXPECT_EQ(scenario_snapshot().rows[24].find("COMMAND"), std::string::npos);
    menu_shown = true;  // even a menu already shown in this command
    EXPECT_FALSE(menu_may_show());
    macro_state = MacroState::idle;
}

TEST(AskYesNo, EnterTakesTheFirstKeyword)
{
    struct Case {
        const char* question;
        const char* keywords;
        const char* keys;
        int result;
    } cases[] = {
        {"Save file before quitting? ", "Yes No", "<Enter>", 1},
        {"Erase ENTIRE Memory? ", "No Yes", "<Enter>", 0},
        {"Erase ENTIRE Memory? ", "No Yes", "y", 1},
        {"Erase ENTIRE Memory? ", "No Yes", "Y", 1},
        {"Save file before quitting? ", "Yes No", "N", 0},
        {"Save file before quitting? ", "Yes No", " <Enter>", 0},
        {"Save file before quitting? ", "Yes No", "<Esc>", -1},
        {"Save file before quitting? ", "Yes No", "q<Enter>", 1},
    };
    for (auto& c : cases) {
        start_with(c.keys);
        EXPECT_EQ(ask_yes_no(c.question, c.keywords), c.result) << c.keywords << " " << c.keys;
        EXPECT_TRUE(menu_shown);
    }
}

TEST(AskYesNo, IsDrawnAtOnceWhateverTheDelay)
{
    ScenarioOptions o;
    o.menu_delay = 500;
    scenario_start(o);
    scenario_queue("<Up>");  // a key is waiting: a menu would stay hidden
    ScenarioResult r = screen_while_waiting([] { ask_yes_no("Erase ENTIRE Memory? ", "No Yes"); });
    EXPECT_EQ(r.rows[24].substr(0, 28), "Erase ENTIRE Memory? No Yes ");
    EXPECT_EQ(reversed_text(r), "No");
}

// On a narrow screen a question longer than the message row runs on to
// row 25; its choices follow it there without blanking that part.
TEST(AskYesNo, LongQuestionOnANarrowScreenKeepsItsEnd)
{
    start_with("", 40);
    ScenarioResult r =
        screen_while_waiting([] { ask_yes_no("Bold already used.  Underline instead everywhere? ", "No Yes"); });
    EXPECT_EQ(r.rows[23].substr(0, 37), "Bold already used.  Underline instead");
    EXPECT_EQ(r.rows[24].substr(0, 19), "everywhere? No Yes ");
    EXPECT_EQ(reversed_text(r), "No");
}

// A name in a question goes in as the argument of its %s: a '%' in it used
// to cut the question short, and a 0xFE byte to switch reverse video on.
TEST(AskYesNo, TheNameInAQuestionIsShownWhole)
{
    struct Case {
        int columns;
        const char* name;
        std::string row24;     // what the message row shows
        std::string row25;     // on a narrow screen, what ran on to row 25
        int highlight_column;  // 0-based column of the 0xFE byte's cell on the message row, or -1
    } cases[] = {
        {80, "a%sb.txt", "Overwrite a%sb.txt? No Yes ", "", -1},
        {80, "50%off.txt", "Overwrite 50%off.txt? No Yes ", "", -1},
        {80, "n\xFEme\xFF.prn", "Overwrite n~me\x7f.prn? No Yes ", "", 11},
        {40, "a%sb.txt", "Overwrite a%sb.txt? No Yes ", "", -1},
        {40, "letters/50%off-the-usual-price.txt", "Overwrite letters/50%off-the-usual- ", "price.txt? No Yes ", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_with("", c.columns);
        const char* name = c.name;
        ScenarioResult r = screen_while_waiting([name] { ask_yes_no("Overwrite %s? ", "No Yes", name); });
        const int message_row = c.columns < 80 ? 23 : 24;
        EXPECT_EQ(r.rows[message_row].substr(0, c.row24.size()), c.row24);
        if (!c.row25.empty()) {
            EXPECT_EQ(r.rows[24].substr(0, c.row25.size()), c.row25);
        }
        EXPECT_EQ(reversed_text(r, c.row25.empty() ? message_row + 1 : 25), "No");
        if (c.highlight_column >= 0) {
            EXPECT_NE(r.attributes[message_row][c.highlight_column], 0x70) << "no reverse video from the name";
        }
    }
    // The answer is taken as from any question.
    start_with("y");
    EXPECT_EQ(ask_yes_no("Overwrite %s? ", "No Yes", "x.prn"), 1);
}

TEST(ReadNumber, Cases)
{
    struct Case {
        const char* keys;
        int result;
        int bells;
        int ending_key;
    } cases[] = {
        {"<Enter>", 0, 0, key::enter},  // nothing typed is 0, not -1
        {"0<Enter>", 0, 0, key::enter},
        {"123<Enter>", 123, 0, key::enter},
        {"9999<Enter>", 9999, 0, key::enter},
        {"12345<Enter>", 1234, 1, key::enter},  // a fifth digit beeps
        {"12<Bksp>7<Enter>", 17, 0, key::enter},
        {"12x", 12, 0, 'x'},
        {"4<Tab>", 4, 0, key::tab},  // Tab ends a number like any non-digit
        {"3<Down>", 3, 0, key::down},
        {"<Esc>", -1, 0, key::esc},
        {"12<Esc>", -1, 0, key::esc},
        {"<Bksp>", -1, 0, key::bksp},  // Backspace as the first key cancels
        {"5<Bksp><Bksp>", -1, 0, key::bksp},
    };
    for (auto& c : cases) {
        start_with(c.keys);
        show_text("Line: ");
        last_key = 0;
        int bells = headless_bell_count();
        EXPECT_EQ(read_number(), c.result) << c.keys;
        EXPECT_EQ(headless_bell_count() - bells, c.bells) << c.keys;
        EXPECT_EQ(last_key, c.ending_key) << c.keys;
    }
}

TEST(ReadNumber, TakesLastKeyAsItsFirstDigitAndEchoesIt)
{
    start_with("7<Enter>");
    show_text("Repeat: ");
    last_key = '4';
    EXPECT_EQ(read_number(), 47);
    EXPECT_EQ(scenario_snapshot().rows[24].substr(0, 11), "Repeat: 47 ");
}

TEST(ReadLine, TextInput)
{
    struct Case {
        const char* keys;
        int size;
        int result;
        std::string text;
        int bells;
    } cases[] = {
        {"abc<Enter>", 63, 3, "abc", 0},
        {"a<Tab>b<Enter>", 63, 2, "ab", 1},  // Tab refused
        {"ab<Bksp>c<Enter>", 63, 2, "ac", 0},
        {"ab<0x7F>c<Enter>", 63, 2, "ac", 0},  // 127 deletes too
        {"<Bksp>", 63, -1, "", 0},             // first key Backspace cancels
        {"a<Bksp><Bksp>", 63, -1, "", 0},
        {"abc<Esc>", 63, -1, "", 0},
        {"abcde<Enter>", 4, 3, "abc", 2},  // full buffer refuses
        {"<Enter>", 63, 0, "", 0},
        {"a<PgUp>b<PgDn><Enter>", 81, 4,
         "a\x15"
         "b\x15",
         0},                                    // page-number mark
        {"a<PgUp><Enter>", 63, 2, "a\xC9", 0},  // other sizes keep the key code
        {"x<Down><Enter>", 63, 2, "x\xD0", 0},
        // Characters beyond ASCII are kept as UTF-8; the size counts bytes,
        // a character that does not fit whole is refused, and Backspace
        // takes a whole character away.
        {"caf\xC3\xA9<Enter>", 63, 5, "caf\xC3\xA9", 0},
        {"a\xE4\xB8\xAD\xF0\x9F\x98\x80<Enter>", 63, 8, "a\xE4\xB8\xAD\xF0\x9F\x98\x80", 0},
        {"\xC3\xA9<Bksp>a<Enter>", 63, 1, "a", 0},
        {"a\xF0\x9F\x98\x80<Bksp>b<Enter>", 63, 2, "ab", 0},
        {"\xE4\xB8\xAD<Bksp><Bksp>", 63, -1, "", 0},
        {"ab\xC3\xA9<Enter>", 5, 4, "ab\xC3\xA9", 0},
        {"abc\xC3\xA9<Enter>", 5, 3, "abc", 1},
        {"ab\xF0\x9F\x98\x80"
         "c<Enter>",
         6, 3, "abc", 1},
        // An extended key's code stays one byte beside a character, but is
        // refused where it would run together with the bytes before it
        // into one (Right and F1 are the UTF-8 of U+037B).
        {"\xC3\xA9<0xA9><F9><Enter>", 63, 4, "\xC3\xA9\xA9\xC3", 0},
        {"<Right><F1>a<Enter>", 63, 2,
         "\xCD"
         "a",
         1},
    };
    for (auto& c : cases) {
        start_with(c.keys);
        show_text("Find: ");
        char buffer[81];
        std::memset(buffer, '#', sizeof buffer);
        int bells = headless_bell_count();
        int n = read_line(0, accept_any_but_enter, buffer, c.size);
        EXPECT_EQ(n, c.result) << c.keys;
        if (n >= 0) {
            EXPECT_EQ(std::string(buffer), c.text) << c.keys;
        }
        EXPECT_EQ(headless_bell_count() - bells, c.bells) << c.keys;
    }
}

TEST(ReadLine, FirstKeyGivenByTheCaller)
{
    start_with("bc<Enter>");
    show_text("Find: ");
    char buffer[10];
    EXPECT_EQ(read_line('a', accept_any_but_enter, buffer, 10), 3);
    EXPECT_STREQ(buffer, "abc");
    ScenarioResult r = scenario_snapshot();
    EXPECT_EQ(r.rows[24].substr(0, 10), "Find: abc ");
    EXPECT_EQ(r.cursor_column, 10);

    // A first key the test refuses ends the input at once.
    start_with("");
    EXPECT_EQ(read_line('x', accept_digit, buffer, 5), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(ReadLine, EchoAndBackspaceOnTheMessageRow)
{
    start_with("abcd<Bksp><Bksp>");
    show_text("Find: ");
    char buffer[20];
    ScenarioResult r = screen_while_waiting([&] { read_line(0, accept_any_but_enter, buffer, 20); });
    EXPECT_EQ(r.rows[24].substr(0, 10), "Find: ab  ");
    EXPECT_EQ(r.cursor_row, 25);
    EXPECT_EQ(r.cursor_column, 9);
}

TEST(ReadLine, ControlKeysEchoAsOneGlyphWithoutMovingTheScreen)
{
    start_with("a<C-Enter><C-G>b<Enter>");
    ScenarioResult before = scenario_snapshot();
    show_text("Find: ");
    char buffer[20];
    EXPECT_EQ(read_line(0, accept_any_but_enter, buffer, 20), 4);
    EXPECT_EQ(std::string(buffer), "a\x0A\x07"
                                   "b");
    ScenarioResult r = scenario_snapshot();
    EXPECT_EQ(r.rows[24][6], 'a');
    EXPECT_EQ(r.rows[24][9], 'b');
    EXPECT_EQ(r.rows[0], before.rows[0]);  // nothing scrolled
}

TEST(ReadLine, NarrowScreenEchoRunsFromRow24OntoRow25AndBack)
{
    // "Find: " takes 6 columns; 34 characters fill row 24, the rest go on
    // at the start of row 25.
    std::string keys(36, 'x');
    start_with(keys + "<Bksp><Bksp><Bksp>", 40);
    show_text("Find: ");
    char buffer[79];
    ScenarioResult r = screen_while_waiting([&] { read_line(0, accept_any_but_enter, buffer, 79); });
    EXPECT_EQ(r.rows[23], "Find: " + std::string(33, 'x') + " ");
    EXPECT_EQ(r.rows[24].substr(0, 2), "  ");
    EXPECT_EQ(r.cursor_row, 24);
    EXPECT_EQ(r.cursor_column, 40);

    start_with(keys + "<Enter>", 40);
    show_text("Find: ");
    EXPECT_EQ(read_line(0, accept_any_but_enter, buffer, 79), 36);
    r = scenario_snapshot();
    EXPECT_EQ(r.rows[23], "Find: " + std::string(34, 'x'));
    EXPECT_EQ(r.rows[24].substr(0, 3), "xx ");
}

TEST(ReadLine, TextLongerThanTheMessageRowsScrollsToShowItsEnd)
{
    std::string text;
    for (int i = 0; i < 100; i++)
        text += static_cast<char>('a' + i % 26);
    const std::string mark(1, static_cast<char>(scrolled_text_mark));
    char buffer[128];

    // "Find: " leaves 74 cells: the mark, the last 72 characters and the
    // cursor behind them.
    start_with(text);
    show_text("Find: ");
    ScenarioResult r = screen_while_waiting([&] { read_line(0, accept_any_but_enter, buffer, 128); });
    EXPECT_EQ(r.rows[24], "Find: " + mark + text.substr(100 - 72) + " ");
    EXPECT_EQ(r.cursor_column, 80);

    // Back within the row, the text shows from its start again.
    start_with(text + std::string(30, '\b'));
    show_text("Find: ");
    r = screen_while_waiting([&] { read_line(0, accept_any_but_enter, buffer, 128); });
    EXPECT_EQ(r.rows[24], "Find: " + text.substr(0, 70) + std::string(4, ' '));
    EXPECT_EQ(r.cursor_column, 77);

    // A narrow screen scrolls across rows 24 and 25 together.
    start_with(text + "<Enter>", 40);
    show_text("Find: ");
    EXPECT_EQ(read_line(0, accept_any_but_enter, buffer, 128), 100);
    EXPECT_EQ(std::string(buffer), text) << "the text is kept whole";
    r = scenario_snapshot();
    EXPECT_EQ(r.rows[23], "Find: " + mark + text.substr(100 - 72, 33));
    EXPECT_EQ(r.rows[24], text.substr(100 - 39) + " ");
    EXPECT_EQ(r.cursor_row, 25);
    EXPECT_EQ(r.cursor_column, 40);
}

TEST(ReadLine, CharactersBeyondAsciiEchoInTheirColumns)
{
    start_with("caf\xC3\xA9\xE4\xB8\xAD");
    show_text("Find: ");
    char buffer[20];
    ScenarioResult r = screen_while_waiting([&] { read_line(0, accept_any_but_enter, buffer, 20); });
    // e acute takes one column, the CJK character two.
    EXPECT_EQ(r.rows[24].substr(0, 16), "Find: caf\xC3\xA9\xE4\xB8\xAD  ");
    EXPECT_EQ(r.cursor_column, 13);

    // Backspace takes the CJK character's two columns back.
    start_with("caf\xC3\xA9\xE4\xB8\xAD<Bksp>");
    show_text("Find: ");
    r = screen_while_waiting([&] { read_line(0, accept_any_but_enter, buffer, 20); });
    EXPECT_EQ(r.rows[24].substr(0, 14), "Find: caf\xC3\xA9   ");
    EXPECT_EQ(r.cursor_column, 11);

    start_with("caf\xC3\xA9<Bksp>");
    show_text("Find: ");
    r = screen_while_waiting([&] { read_line(0, accept_any_but_enter, buffer, 20); });
    EXPECT_EQ(r.rows[24].substr(0, 11), "Find: caf  ");
    EXPECT_EQ(r.cursor_column, 10);

    // A text of two-byte characters scrolls by characters: the mark and the
    // last 72 of them fill the 74 cells after "Find: ", as for ASCII.
    std::string text;
    for (int i = 0; i < 100; i++)
        text += "\xC3\xA9";
    start_with(text);
    show_text("Find: ");
    char wide[256];
    r = screen_while_waiting([&] { read_line(0, accept_any_but_enter, wide, 256); });
    std::string last_72;
    for (int i = 0; i < 72; i++)
        last_72 += "\xC3\xA9";
    EXPECT_EQ(r.rows[24], "Find: " + std::string(1, static_cast<char>(scrolled_text_mark)) + last_72 + " ");
    EXPECT_EQ(r.cursor_column, 80);

    // On a narrow screen a character in the last column of row 24 is
    // followed by the next one at the start of row 25.
    start_with(std::string(33, 'x') + "\xC3\xA9\xC3\xA9y", 40);
    show_text("Find: ");
    r = screen_while_waiting([&] { read_line(0, accept_any_but_enter, wide, 40); });
    EXPECT_EQ(r.rows[23], "Find: " + std::string(33, 'x') + "\xC3\xA9");
    EXPECT_EQ(r.rows[24].substr(0, 4), "\xC3\xA9y ");
    EXPECT_EQ(r.cursor_row, 25);
    EXPECT_EQ(r.cursor_column, 3);
}

TEST(ReadLine, NumbersTakeOnlyDigits)
{
    // A character beyond ASCII ends a number as any other key that is not
    // a digit does, and stays in last_key.
    start_with("12\xC3\xA9");
    last_key = 0;
    EXPECT_EQ(read_number(), 12);
    EXPECT_EQ(last_key, static_cast<uint32_t>(char_key(0xE9)));
}

// A character beyond ASCII is no menu letter, and after a repeat count no
// command key to hand back: the menu beeps at it as at any other wrong key.
TEST(MenuLine, CharacterBeyondAsciiIsNoChoice)
{
    for (const char* keys : {"\xC3\xA9<Esc>", "\xC3\x89<Esc>", "3\xC3\xA9<Esc>", "\xE4\xB8\xAD<Esc>"}) {
        start_with(keys);
        const int bells = headless_bell_count();
        EXPECT_EQ(run_menu(command_menu_table), 0) << keys;
        EXPECT_FALSE(key_pending) << keys;
        EXPECT_EQ(headless_bell_count() - bells, 1) << keys;
    }
}
