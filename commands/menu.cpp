// The menu line and the prompts: the menu driver with its delay, the yes/no
// question, one-line text input and number input, and the catalogue of the
// program's menus with the help page of each keyword.
#include "commands/menu.h"

#include <cstring>

#include "commands/help.h"
#include "commands/typestyle.h"
#include "platform/device.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "platform/unicode.h"
#include "screen/message_line.h"
#include "screen/open_screens.h"
#include "screen/text_window.h"
#include "text/cut_paste.h"
#include "text/line_store.h"
#include "text/repeat_count.h"
#include "text/view.h"

// ---------------------------------------------------------------------------
// The menus of this file: the BLOCK menu, which the COMMAND menu becomes,
// and the menus whose callers act on the letter chosen with state of their
// own (the help page shown, the marked word, the block being styled). The
// other menus are defined beside their handlers. Help page numbers are
// decimal page numbers of QL.OVL.

namespace {

constexpr MenuRow block_rows[] = {
    {"Cut", 34, cut_command},
    {"Dup", 35, dup_command},
    {"Typestyle", 56, typestyle_command},
};
constexpr MenuRow typestyle_rows[] = {
    {"Normal", 57, nullptr},
    {"Bold", 58, nullptr},
    {"Underline", 59, nullptr},
};
constexpr MenuRow help_rows[] = {
    {"ExitHelp", no_help_page, nullptr}, {"Index", no_help_page, nullptr}, {"Keyboard", no_help_page, nullptr},
    {"Macros", no_help_page, nullptr},   {"Next", no_help_page, nullptr},  {"Prev", no_help_page, nullptr},
};
constexpr MenuRow spell_rows[] = {
    {"Ignore", no_help_page, nullptr},
    {"Change", no_help_page, nullptr},
    {"Add_to_Dictionary", no_help_page, nullptr},
    {"ExitSpell", no_help_page, nullptr},
};

}  // namespace

const MenuTable block_menu_table = make_menu<block_rows>("BLOCK: ");
const MenuTable typestyle_menu_table = make_menu<typestyle_rows>("TYPESTYLE: ");
const MenuTable help_menu_table = make_menu<help_rows>("HELP: ");
const MenuTable spell_menu_table = make_menu<spell_rows>("SPELL: ");

// ---------------------------------------------------------------------------

namespace {

int lower_ascii(int c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}


// Puts the output position and the hardware cursor at the text cursor.
void cursor_to_text()
{
    set_output_position(window_row(cursor_line), cursor_screen_column());
}

// Where typed input is echoed: from the output position at the start of
// the input to the end of the message rows.
struct InputEcho {
    int row;
    int column;
    int cells;
};

// The columns one key of the input takes in the echo.
int unit_cells(const PromptUnit& unit)
{
    return unit.beyond_ascii ? char_columns(unit.code) : 1;
}

// Shows the n bytes of the input: whole while they leave a cell for the
// cursor behind them; a longer text scrolls, the mark in the first cell
// and then as many of its last keys as fit, so that the end being typed
// stays in sight. Each byte that is not part of a character beyond ASCII is
// one glyph, control codes included, so the echo keeps its columns and
// never scrolls the screen. The rest of the echo's cells are blanked and
// the cursor goes behind the text.
void echo_input(const InputEcho& echo, const char* text, int n)
{
    if (echo.cells < 1)
        return;
    int total = 0;
    for (int i = 0; i < n;) {
        const PromptUnit unit = prompt_unit_at(text, n, i);
        total += unit_cells(unit);
        i += unit.length;
    }
    reverse_video_off();
    set_output_position(echo.row, echo.column);
    int from = 0;
    int shown = 0;
    if (total >= echo.cells) {
        if (echo.cells < 2) {
            from = n;
        } else {
            // The keys from `from` on fill at most the cells left of the mark.
            int cells = total;
            while (from < n && cells > echo.cells - 2) {
                const PromptUnit unit = prompt_unit_at(text, n, from);
                cells -= unit_cells(unit);
                from += unit.length;
            }
            const char mark[2] = {static_cast<char>(scrolled_text_mark), 0};
            print_run_on(mark);
            shown = 1;
        }
    }
    for (int i = from; i < n;) {
        const PromptUnit unit = prompt_unit_at(text, n, i);
        if (unit.beyond_ascii) {
            put_prompt_cell(unit.code);
        } else {
            const char glyph[2] = {static_cast<char>(unit.code), 0};
            print_run_on(glyph);
        }
        shown += unit_cells(unit);
        i += unit.length;
    }
    for (int i = shown; i < echo.cells; i++)
        print_run_on(" ");
    int row = 0;
    int column = 0;
    message_cell_place(echo.row, echo.column, shown < echo.cells ? shown : echo.cells - 1, &row, &column);
    set_output_position(row, column);
}

// A prompt waiting for its input: the cells of the prompt as read_line
// found them on the message line (in reading order, from the start of the
// message line to where the input starts), and the input so far.
struct PromptLine {
    ScreenCell cells[2 * max_screen_columns];
    int count;
    InputEcho echo;
    const char* text;
    const int* length;
};

// Takes the prompt in front of the output position off the message line.
// A prompt broken at a word onto the second message row is taken with one
// blank in place of the gap, so that it reads whole at any width.
void take_prompt(PromptLine* p)
{
    p->echo = {output_row, output_column, message_cells_from(output_row, output_column)};
    p->count = 0;
    const int w = screen_width();
    for (int row = message_row(); row <= output_row && row <= screen_height(); row++) {
        int column = 1;
        if (row > message_row() && p->count > 0 && p->cells[p->count - 1] == blank_cell) {
            while (p->count > 0 && p->cells[p->count - 1] == blank_cell)
                p->count--;
            p->cells[p->count++] = blank_cell;
            while (column < w && grid_cells[row - 1][column - 1] == blank_cell)
                column++;
        }
        const int end = row == output_row ? output_column - 1 : w;
        for (; column <= end && column <= w; column++)
            p->cells[p->count++] = grid_cells[row - 1][column - 1];
    }
}

// Shows the prompt and its input again on the message line as the screen
// now has it; the input goes on behind the prompt.
void draw_prompt_again(void* state)
{
    PromptLine* p = static_cast<PromptLine*>(state);
    show_text("");
    const int row = message_row();
    int r = row;
    int c = 1;
    for (int i = 0; i < p->count; i++) {
        message_cell_place(row, 1, i, &r, &c);
        if (c <= screen_width())
            put_cells(r - 1, c - 1, 1, 1, &p->cells[i]);
    }
    message_cell_place(row, 1, p->count, &r, &c);
    p->echo = {r, c, message_cells_from(r, c)};
    echo_input(p->echo, p->text, *p->length);
}

}  // namespace

int find_choice(const char* keywords, int letter, int position)
{
    int number = 1;
    const char* p = keywords;
    int wanted = lower_ascii(letter);
    while (*p) {
        int first = lower_ascii(static_cast<unsigned char>(*p));
        if (position > 0 ? number == position : first == wanted)
            return first;
        while (*p && *p != ' ')
            p++;
        while (*p == ' ')
            p++;
        number++;
    }
    return 0;
}

bool menu_may_show()
{
    if (macro_state == MacroState::playing)
        return false;
    if (menu_shown)
        return true;
    if (mark_line != nullptr)
        cursor_to_text();
    // Each poll waits up to a millisecond, so that the delay keeps its
    // meaning (about half a second for the default 500) on a fast machine.
    for (unsigned i = 0; i < setup.menu_delay; i++) {
        if (key_ready_within(1))
            return false;
    }
    menu_shown = true;
    return true;
}

namespace {

// show_menu_line with a title that may be a format with one %s for
// `title_argument` (none: the title is plain text).
void show_menu_line_with(const char* title, const char* title_argument, const char* keywords, int highlighted)
{
    if (menu_may_show()) {
        show_text(title);
        if (title_argument != nullptr)
            print_arg(title_argument);
        const int keywords_column = output_column;
        // The keywords with the highlighted one between the reverse-video
        // switches 0xFE and 0xFF.
        char text[100];
        size_t n = 0;
        int number = 1;
        bool inside = false;
        for (const char* p = keywords; *p && n + 3 < sizeof text; p++) {
            if (*p == ' ') {
                if (inside) {
                    text[n++] = static_cast<char>(0xFF);
                    inside = false;
                }
                number++;
            } else if (number == highlighted && !inside && (p == keywords || p[-1] == ' ')) {
                text[n++] = static_cast<char>(0xFE);
                inside = true;
            }
            text[n++] = *p;
        }
        if (inside)
            text[n++] = static_cast<char>(0xFF);
        text[n] = 0;
        if (!wide_screen() && output_row == screen_height()) {
            // A long question already ran on to the bottom row of a narrow
            // screen: its choices follow it there (drawing them from the
            // title's end would blank that row and lose the rest of the
            // question).
            reverse_video_off();
            print_format(text);
            set_output_position(message_row(), 1);
        } else {
            // From where the title ended: a title with an argument is not
            // as long as its format.
            show_text_at(keywords_column, text, -1);
        }
    }
    if (mark_line != nullptr)
        cursor_to_text();
}

// A menu while it is up: what its line shows and which keyword is
// highlighted. `menu` is the table the keywords come from, nullptr for a
// yes/no question.
struct OpenMenu {
    const char* title;
    const char* title_argument;
    const char* keywords;
    int count;
    const uint8_t* help_pages;
    const MenuTable* menu;
    int highlighted;  // 1-based
};

// What a key typed at the menu leads to.
enum class MenuStep {
    next_key,  // draw the menu line and read the next key
    same_key,  // act on last_key, the key that ended a repeat count
    done,      // the menu ends with the result given
};

// '?': the help page of the highlighted keyword, when the menu has pages;
// the menu is then cancelled.
void show_highlighted_help(const OpenMenu& open)
{
    if (open.help_pages != nullptr)
        show_help(open.help_pages[open.highlighted - 1]);
    restore_message_line();
}

// A digit starts a repeat count. The menu stays up unless the count was
// cancelled (result 0) or ended by a command key, which is then handed
// back with key_pending set (its code the result).
MenuStep take_repeat_count(int* result)
{
    if (!ask_repeat_count()) {
        restore_message_line();
        *result = 0;
        return MenuStep::done;
    }
    // A character beyond ASCII is no command key: it goes on to the menu,
    // which beeps at it.
    const bool extended = last_key > 127 && key_code_point(static_cast<int>(last_key)) == 0;
    if (extended || last_key == key::ctrl_z || last_key == key::ctrl_y) {
        key_pending = true;
        restore_message_line();
        *result = last_key;
        return MenuStep::done;
    }
    return last_key != key::enter ? MenuStep::same_key : MenuStep::next_key;
}

// A cursor-movement key: at the COMMAND menu it marks a block and the menu
// becomes the BLOCK menu; while a block is marked it moves the block's
// end; elsewhere it beeps.
void move_block_end(OpenMenu* open)
{
    if (mark_line == nullptr && std::strcmp(open->title, command_menu_title) == 0) {
        mark_line = cursor_line;
        mark_column = cursor_column;
        *open = {block_menu_table.title,
                 nullptr,
                 block_menu_table.keywords,
                 block_menu_table.count,
                 block_menu_table.help_pages,
                 &block_menu_table,
                 1};
        extend_block();
    } else if (mark_line != nullptr) {
        extend_block();
    } else {
        put_char(0x07);
    }
}

// Acts on one key typed at the menu.
MenuStep menu_key(OpenMenu* open, int k, int* result)
{
    if (k == ' ') {
        open->highlighted = open->highlighted < open->count ? open->highlighted + 1 : 1;
        return MenuStep::next_key;
    }
    if (k == key::bksp) {
        open->highlighted = open->highlighted > 1 ? open->highlighted - 1 : open->count;
        return MenuStep::next_key;
    }
    if (k == key::enter) {
        *result = find_choice(open->keywords, 0, open->highlighted);
        return MenuStep::done;
    }
    if (k == '?') {
        show_highlighted_help(*open);
        *result = 0;
        return MenuStep::done;
    }
    if (k == key::esc) {
        restore_message_line();
        *result = 0;
        return MenuStep::done;
    }
    if (k >= '0' && k <= '9')
        return take_repeat_count(result);
    if (command_index(k) <= last_movement_command) {
        move_block_end(open);
        return MenuStep::next_key;
    }
    *result = find_choice(open->keywords, k, 0);
    if (*result != 0)
        return MenuStep::done;
    put_char(0x07);
    return MenuStep::next_key;
}

// Runs the menu until a keyword is chosen or it is cancelled; the result
// as run_menu gives it. On return `open->menu` is the menu the result
// refers to.
// Draws the menu line again as it is (after the screen changed its size).
void draw_open_menu_again(void* state)
{
    const OpenMenu* open = static_cast<const OpenMenu*>(state);
    // A menu the delay still holds back stays unseen.
    if (menu_shown)
        show_menu_line_with(open->title, open->title_argument, open->keywords, open->highlighted);
}

int run_open_menu(OpenMenu* open)
{
    int result = 0;
    const OpenScreen shown(draw_open_menu_again, open);
    MenuStep step = MenuStep::next_key;
    while (step != MenuStep::done) {
        if (step == MenuStep::next_key) {
            show_menu_line_with(open->title, open->title_argument, open->keywords, open->highlighted);
            next_key();
        }
        step = menu_key(open, last_key, &result);
    }
    // A cancelled menu takes the block being marked with it.
    if (result == 0 && mark_line != nullptr) {
        mark_line = nullptr;
        redraw_from(top_line);
    }
    return result;
}

int run_menu_with(const char* title, const char* title_argument, const char* keywords, int count,
                  const uint8_t* help_pages)
{
    OpenMenu open = {title, title_argument, keywords, count, help_pages, nullptr, 1};
    return run_open_menu(&open);
}

}  // namespace

void show_menu_line(const char* title, const char* keywords, int highlighted)
{
    show_menu_line_with(title, nullptr, keywords, highlighted);
}

int run_menu(const char* title, const char* keywords, int count, const uint8_t* help_pages)
{
    return run_menu_with(title, nullptr, keywords, count, help_pages);
}

int run_menu(const MenuTable& menu)
{
    return run_menu(menu.title, menu.keywords, menu.count, menu.help_pages);
}

void run_menu_command(const MenuTable& menu, void (*otherwise)())
{
    OpenMenu open = {menu.title, nullptr, menu.keywords, menu.count, menu.help_pages, &menu, 1};
    const int letter = run_open_menu(&open);
    const MenuTable& chosen = *open.menu;
    for (int i = 0; letter != 0 && i < chosen.count; i++) {
        if (lower_ascii(static_cast<unsigned char>(chosen.rows[i].keyword[0])) == letter) {
            chosen.rows[i].handler();
            return;
        }
    }
    if (otherwise != nullptr)
        otherwise();
}

int ask_yes_no(const char* question, const char* keywords)
{
    return ask_yes_no(question, keywords, nullptr);
}

int ask_yes_no(const char* question, const char* keywords, const char* argument)
{
    menu_shown = true;
    int r = run_menu_with(question, argument, keywords, 2, nullptr);
    if (r == 'y')
        return 1;
    if (r == 'n')
        return 0;
    return -1;
}

bool accept_any_but_enter(int key)
{
    return key != key::enter;
}

bool accept_digit(int key)
{
    return key >= '0' && key <= '9';
}

namespace {

// Where the last key of the input starts.
int last_unit_start(const char* text, int n)
{
    int start = 0;
    for (int i = 0; i < n; i += prompt_unit_at(text, n, i).length)
        start = i;
    return start;
}

// Stores key k behind the n bytes of the input; the new length, or n when
// it is refused (no room for all of it, or an extended key's byte that
// would be read as part of a character).
int store_key(char* buffer, int n, int size, int k)
{
    uint8_t bytes[utf8_max_length];
    const uint32_t cp = key_code_point(k);
    int length = 1;
    if (cp >= 0x80)
        length = utf8_encode(cp, bytes);
    else
        bytes[0] = static_cast<uint8_t>(k);
    if (length == 0 || n + length > size - 1)
        return n;
    std::memcpy(buffer + n, bytes, static_cast<size_t>(length));
    if (cp < 0x80 && k >= 0x80 && last_unit_start(buffer, n + 1) != n)
        return n;
    return n + length;
}

}  // namespace

int read_line(int first, AcceptTest accept, char* buffer, int size, LineKeys keys)
{
    int n = 0;
    PromptLine prompt;
    take_prompt(&prompt);
    prompt.text = buffer;
    prompt.length = &n;
    const InputEcho& echo = prompt.echo;
    const OpenScreen shown(draw_prompt_again, &prompt);
    int k = first != 0 ? first : next_key();
    for (;;) {
        if (!accept(k) && k != key::bksp && k != 127) {
            if (k == key::esc)
                return -1;
            buffer[n] = 0;
            return n;
        }
        if (k == key::bksp || k == 127) {
            if (n == 0)
                return -1;
            n = last_unit_start(buffer, n);
            echo_input(echo, buffer, n);
        } else if (k == key::tab) {
            put_char(0x07);
        } else if (k == key::esc) {
            return -1;
        } else if (keys == LineKeys::text_only && !is_text_key(k)) {
            put_char(0x07);
        } else {
            int b = k;
            if (size == 81 && (k == key::pgup || k == key::pgdn))
                b = 0x15;  // the page-number mark of headers and footers
            const int stored = store_key(buffer, n, size, b);
            if (stored == n) {
                put_char(0x07);
            } else {
                n = stored;
                echo_input(echo, buffer, n);
            }
        }
        k = next_key();
    }
}

int read_number(int digits)
{
    if (digits < 1)
        digits = 1;
    if (digits > max_number_digits)
        digits = max_number_digits;
    char text[max_number_digits + 1];
    int n = read_line(last_key, accept_digit, text, digits + 1);
    if (n < 0)
        return -1;
    int value = 0;
    for (int i = 0; i < n; i++)
        value = value * 10 + (text[i] - '0');
    return value;
}

// ---------------------------------------------------------------------------
// The repeat count and block marking, both typed while a menu is up.

namespace {

void run_no_command(int)
{
}

}  // namespace

// The hooks as they are until the layers above fill them in.
constexpr MenuHooks no_menu_hooks = {
    .run_command = run_no_command,
};

MenuHooks menu_hooks = no_menu_hooks;

void reset_menu_hooks()
{
    menu_hooks = no_menu_hooks;
}

int ask_repeat_count()
{
    menu_shown = true;
    show_text("Repeat: ");
    int n = read_number();
    if (n <= 0) {
        repeat_count = 1;
        return 0;
    }
    repeat_count = static_cast<uint16_t>(n);
    show_text("REPEAT %u: ");
    print_arg(static_cast<unsigned>(n));
    return 1;
}

void extend_block()
{
    LineRecord* before = write_back(cursor_line, nullptr);
    if (before == nullptr)
        return;  // out of memory, already reported
    key_pending = true;
    menu_hooks.run_command(next_command());
    if (ensure_cursor_visible())
        return;
    // Only the line the cursor left and the line it reached can have
    // changed their share of the block.
    if (cursor_line != before && window_row(before) != 0)
        draw_line(before, false);
    if (window_row(cursor_line) != 0)
        draw_line(cursor_line, false);
}
