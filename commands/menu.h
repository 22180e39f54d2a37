// The menu line and the prompts: run_menu, ask_yes_no, read_line,
// read_number, the repeat count and block marking typed at a menu, and the
// catalogue of the program's menus.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// One keyword of a menu: the word on the menu line (its first letter
// chooses it), the QL.OVL page '?' shows while it is highlighted, and what
// choosing it runs.
struct MenuRow {
    const char* keyword;
    int help_page;      // decimal page number of QL.OVL, or no_help_page
    void (*handler)();  // nullptr in a menu whose caller acts on the letter
};
constexpr int no_help_page = -1;

// A menu as run_menu draws and reads it. Everything but the title comes
// from its rows (make_menu), so the menu line, the count, the help pages
// and the handlers cannot drift apart.
struct MenuTable {
    const char* title;
    const char* keywords;       // the rows' keywords, one space between
    int count;                  // number of rows
    const uint8_t* help_pages;  // one page number per row, or nullptr
    const MenuRow* rows;
};

namespace menu_detail {

// The columns of a menu's rows, worked out at compile time.
template <const auto& rows> struct Columns {
    static constexpr size_t count = std::size(rows);
    static constexpr size_t length = [] {
        size_t n = 0;
        for (const MenuRow& row : rows)
            n += std::string_view(row.keyword).size() + 1;
        return n;
    }();
    static constexpr std::array<char, length> keywords = [] {
        std::array<char, length> text{};
        size_t n = 0;
        for (const MenuRow& row : rows) {
            for (char c : std::string_view(row.keyword))
                text[n++] = c;
            text[n++] = ' ';
        }
        text[n - 1] = 0;
        return text;
    }();
    static constexpr bool has_help = rows[0].help_page != no_help_page;
    static constexpr std::array<uint8_t, count> help_pages = [] {
        std::array<uint8_t, count> pages{};
        for (size_t i = 0; i < count; i++)
            pages[i] = static_cast<uint8_t>(rows[i].help_page);
        return pages;
    }();
    static constexpr bool well_formed = [] {
        for (const MenuRow& row : rows) {
            std::string_view word(row.keyword);
            if (word.empty() || word.find(' ') != word.npos)
                return false;
            if ((row.help_page != no_help_page) != has_help || row.help_page > 255)
                return false;
        }
        return true;
    }();
    // (Whether the handlers are there is not a constant for every build:
    // the sanitizers keep a function's address from being known not null.
    // The menus' tests check them.)
    static_assert(well_formed, "each keyword one word; a help page in every row or in none");
};

}  // namespace menu_detail

// The title of the COMMAND menu, which marking a block turns into the
// BLOCK menu.
inline constexpr char command_menu_title[] = "COMMAND: ";

// The menu of a title and its rows.
template <const auto& rows> constexpr MenuTable make_menu(const char* title)
{
    using Columns = menu_detail::Columns<rows>;
    return {title, Columns::keywords.data(), static_cast<int>(Columns::count),
            Columns::has_help ? Columns::help_pages.data() : nullptr, rows};
}

// The program's menus of this layer, and SPELL, whose caller needs only
// the letter chosen; the COMMAND, FILE and PRINT menus are defined above,
// with their handlers.
extern const MenuTable block_menu_table;
extern const MenuTable appear_menu_table;
extern const MenuTable ruler_menu_table;
extern const MenuTable setup_menu_table;
extern const MenuTable page_menu_table;
extern const MenuTable footer_menu_table;
extern const MenuTable header_menu_table;
extern const MenuTable line_spacing_menu_table;
extern const MenuTable typestyle_menu_table;
extern const MenuTable search_menu_table;
extern const MenuTable change_menu_table;
extern const MenuTable help_menu_table;
extern const MenuTable spell_menu_table;

int run_menu(const char* title, const char* keywords, int count, const uint8_t* help_pages);
int run_menu(const MenuTable& menu);
// Runs the menu and then the handler of the keyword chosen (of the BLOCK
// menu when the menu became it); when none was chosen, `otherwise` (none:
// nothing). The menu's rows must all have handlers.
void run_menu_command(const MenuTable& menu, void (*otherwise)() = nullptr);
int ask_yes_no(const char* question, const char* keywords);
// The question as a format with one %s, and its argument: outside text
// (a name) goes in this way, never as part of the question's format.
int ask_yes_no(const char* question, const char* keywords, const char* argument);
using AcceptTest = bool (*)(int key);
// Which keys read_line stores in its buffer.
enum class LineKeys {
    any,        // every key's code: search strings keep cursor keys
    text_only,  // text keys only, any other refused with the bell: names
};
// One line of input, echoed after the prompt; text longer than the message
// rows scroll to show its end. See LineKeys for the keys it stores.
//
// The buffer holds the input as bytes: an ASCII key as itself, a character
// beyond ASCII as its UTF-8 bytes, and (LineKeys::any) an extended key as
// its code, one byte 0x80-0xFF. size counts bytes, and a character that
// would not fit whole is refused with the bell, as is an extended key whose
// byte would run together with the bytes before it into a UTF-8 character:
// read by prompt_unit_at, the buffer gives back the keys as typed. The
// result is the number of bytes.
int read_line(int first, AcceptTest accept, char* buffer, int size, LineKeys keys = LineKeys::any);
bool accept_any_but_enter(int key);
bool accept_digit(int key);
// The digits read_number takes unless its caller needs more, and the most
// any caller may ask for (every such number fits an int).
constexpr int number_digits = 4;
constexpr int max_number_digits = 9;
// Reads up to `digits` digits (number_digits when not given; at most
// max_number_digits), the first from last_key; a further digit beeps.
// The value, 0 when no digit was typed, or -1 when cancelled.
int read_number(int digits = number_digits);

// The lower-case first letter of the keyword chosen by a letter (either
// case; position 0) or by its 1-based position; 0 when none matches.
int find_choice(const char* keywords, int letter, int position);
// The menu delay: 1 when the menu line may be drawn now, 0 while keys are
// typed ahead (or a macro plays).
bool menu_may_show();
// Draws the menu line with keyword `highlighted` (1-based) in reverse video.
void show_menu_line(const char* title, const char* keywords, int highlighted);

// A digit typed at a menu: asks "Repeat: " for the rest of the count and
// sets repeat_count. 0 when no count was given (cancelled, or 0).
int ask_repeat_count();
// A movement key typed at the COMMAND menu (or the block menu it became):
// runs the key's command, so the cursor moves and the block grows or
// shrinks, and draws the lines whose share of the block changed.
void extend_block();

// What the menus ask of the layer above them. app/ fills it in at start-up
// (install_layer_hooks); the default runs nothing.
struct MenuHooks {
    // Runs the command of a command index as the main loop does. Block
    // marking moves the cursor with the movement keys' own commands, which
    // the command table, above every layer, holds.
    void (*run_command)(int index);
};

extern MenuHooks menu_hooks;
// Back to the defaults, as before start-up filled them in.
void reset_menu_hooks();
