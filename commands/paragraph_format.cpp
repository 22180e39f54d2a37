// The APPEAR menu and the formatting commands: Center centres lines within
// the right margin; Fill re-flows paragraphs so their lines are as full as
// the margin allows; Justify fills and then pads every line but a
// paragraph's last to end exactly at the margin column. Quote puts any key
// into the text as a character; Wrap switches word wrap.
#include "commands/paragraph_format.h"

#include <cstring>

#include "commands/menu.h"
#include "commands/page_layout.h"
#include "commands/ruler.h"
#include "commands/setup_menu.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "text/cut_paste.h"
#include "text/line_store.h"
#include "text/repeat_count.h"
#include "text/typing.h"
#include "text/undo_history.h"
#include "text/view.h"

ParagraphFormatState paragraph_format_state;

void reset_paragraph_format_state()
{
    paragraph_format_state = ParagraphFormatState{};
}

namespace {

constexpr Char blank = 0x20;

// Characters 0x09 to 0x0D and the blank; a typestyled character is never
// white space.
bool is_white(Char c)
{
    return c == blank || (c >= 0x09 && c <= 0x0D);
}

// Blanks in edit_buffer[from, from + count).
void put_blanks(int from, int count)
{
    for (int i = 0; i < count; i++)
        edit_buffer[from + i] = blank;
}

void clear_buffer()
{
    std::memset(edit_buffer, 0, sizeof edit_buffer);
}

// The line where the formatting run starts looking for its first paragraph:
// the nearest line at or above the cursor that is not a text line, or the
// first line of the document. One forward walk finds it (from the window's
// top when a separating line lies between it and the cursor), so a long
// paragraph does not cost a search for every line's predecessor.
LineRecord* paragraph_search_start()
{
    if (cursor_line == first_line || !is_text_line(cursor_line))
        return cursor_line;
    LineRecord* separator = nullptr;
    if (window_row(cursor_line) != 0) {
        for (LineRecord* p = top_line; p != cursor_line; p = p->next)
            if (!is_text_line(p))
                separator = p;
        if (separator != nullptr || top_line == first_line)
            return separator != nullptr ? separator : first_line;
    }
    for (LineRecord* p = first_line; p != nullptr && p != cursor_line; p = p->next)
        if (!is_text_line(p))
            separator = p;
    return separator != nullptr ? separator : first_line;
}

LineRecord*& watched_line = paragraph_format_state.watched_line;

// Appends a record made from edit_buffer to the chain [*first, *last].
bool append_new_line(LineRecord** first, LineRecord** last)
{
    LineRecord* line = make_line(edit_buffer);
    if (line == nullptr)
        return false;  // "Out of Memory!" posted
    if (*last != nullptr)
        link_lines(*last, line);
    else
        *first = line;
    *last = line;
    return true;
}

// Releases the old lines of a formatted paragraph. A reference to one of
// them would be left pointing at released memory: the window's top line
// (when it lay inside the paragraph, below its first line) is dropped so
// that the window is placed afresh, and so is the watched line.
void release_old_lines(LineRecord* old_lines, LineRecord** window_top)
{
    for (LineRecord* p = old_lines; p != nullptr; p = p->next) {
        if (p == *window_top)
            *window_top = nullptr;
        if (p == watched_line)
            watched_line = nullptr;
        if (p == pending_redraw)
            pending_redraw = nullptr;
    }
    free_lines(old_lines);
}

LineRecord*& known_predecessor = paragraph_format_state.known_predecessor;

}  // namespace

bool is_text_line(const LineRecord* line)
{
    if (line == nullptr)
        return false;
    const LineView t = line_view(line);
    const uint32_t first = t.length > 0 ? plain_char(t[0]) : 0;
    if (first == 0 || first == '.')
        return false;
    // A page break keeps its form feed first, where Fill would drop it as
    // white space: the line stands apart like a '.' line.
    if (is_page_break(line))
        return false;
    for (int i = 0; i < t.length; i++)
        if (!is_white(t[i]))
            return true;
    return false;
}

bool ends_sentence(int k)
{
    while (k >= 0 && k <= max_line_length) {
        const uint32_t c = plain_char(edit_buffer[k]);
        // The typographic closing quotes are closing marks too.
        bool punctuation =
            (c > 0x20 && c < 0x7F && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z')) ||
            c == 0x2019 || c == 0x201D || c == 0x00BB;
        if (!punctuation)
            return false;
        if (c == '.' || c == '?')
            return true;
        if (c == ',' || c == ';' || c == ':')
            return false;
        // A closing mark: look at the character before it.
        k--;
    }
    return false;
}

void justify_line(int indent)
{
    if (indent < 0)
        indent = 0;
    int len = text_length(edit_buffer);
    while (len > 0 && edit_buffer[len - 1] == blank)
        edit_buffer[--len] = 0;
    // The line's own leading blanks (a paragraph's first line keeps its
    // indentation) are never widened: extra blanks go between words.
    int lead = 0;
    while (lead < len && edit_buffer[lead] == blank)
        lead++;
    if (lead > indent)
        indent = lead;

    const bool from_left = justify_from_left != 0;
    bool any_blank = false;
    if (from_left) {
        for (int j = indent + 1; j < len && !any_blank; j++)
            any_blank = edit_buffer[j] == blank;
    } else {
        for (int j = len - 2; j >= indent && j >= 0 && !any_blank; j--)
            any_blank = edit_buffer[j] == blank;
    }
    if (!any_blank)
        return;  // one word, or no blank to widen: left as it is

    const int margin = setting_right_margin();
    if (from_left) {
        int j = indent + 1;
        while (len <= margin) {
            if (j >= len)
                j = indent + 1;
            if (edit_buffer[j] == blank) {
                buffer_insert(blank, j);
                len++;
                j += 2;
            } else {
                j++;
            }
        }
    } else {
        int j = len - 2;
        while (len <= margin) {
            if (j >= indent && edit_buffer[j] == blank) {
                buffer_insert(blank, j);
                len++;
                j -= 2;
            } else if (j <= indent) {
                j = len - 1;
            } else {
                j--;
            }
        }
    }
    justify_from_left = from_left ? 0 : 1;
}

namespace {

// Reading: the lines of the paragraph that starts at `first`, its text
// lines down to the first line that is not one; *last is its last line.
long count_paragraph_lines(LineRecord* first, LineRecord** last)
{
    long count = 0;
    for (LineRecord* p = first; p != nullptr && is_text_line(p); p = p->next) {
        count++;
        *last = p;
    }
    return count;
}

// A paragraph is always followed by a line: one is made after a paragraph
// that ends the document. False when memory ran out.
bool ensure_line_after(LineRecord* last)
{
    if (last->next != nullptr)
        return true;
    LineRecord* empty = new_empty_line();
    if (empty == nullptr)
        return false;
    note_document_change(last);
    link_lines(last, empty);
    return true;
}

// Reading: the indentation the filled lines after the first one get, the
// white space that starts the paragraph's second line (none without one).
int paragraph_indent(const LineRecord* first)
{
    int indent = 0;
    if (is_text_line(first->next))
        for (const LineView t = line_view(first->next); indent < t.length && is_white(t[indent]);)
            indent++;
    return indent;
}

// Takes the paragraph's `count` lines from `first` out of the document and
// returns them; none when memory ran out. The line store finds a line's
// predecessor by a walk from the window's top when the line lies in the
// window, else from the first line. While the paragraph is taken out and
// the new lines put in, the top is the line before the paragraph when that
// is known, so neither walk crosses the document; *window_top is the
// window's own top, moved as taking the paragraph out moved it, for
// put_paragraph_back to put back.
LineRecord* take_paragraph_out(LineRecord* first, long count, LineRecord** window_top)
{
    *window_top = top_line;
    if (known_predecessor != nullptr && known_predecessor->next == first)
        top_line = known_predecessor;
    known_predecessor = nullptr;

    LineRecord* old_lines = detach_lines(count, first);
    if (old_lines == nullptr) {
        top_line = *window_top;
        return nullptr;
    }
    if (*window_top == first)
        *window_top = cursor_line;
    // The buffer is the workspace now and belongs to no line.
    edited_line = nullptr;
    buffer_dirty = 0;
    keep_blanks = false;
    clear_buffer();
    return old_lines;
}

// Deciding where the lines break: flows the words of the old lines into
// new records [*new_first, *new_last], each line as full as the right
// margin allows (justified, but for the last, when `justify`), its
// successors indented by `indent`. False when memory ran out part way.
bool flow_words(const LineRecord* old_lines, int indent, int justify, LineRecord** new_first, LineRecord** new_last)
{
    const int margin = setting_right_margin();
    int out = 0;
    bool stored = true;
    for (const LineRecord* p = old_lines; p != nullptr && stored; p = p->next) {
        Char t[max_line_length + 1];
        line_chars(p, t);
        int i = 0;
        if (p == old_lines)
            while (t[i] == blank)  // the first line keeps its indentation
                edit_buffer[out++] = t[i++];
        for (;;) {
            while (is_white(t[i]))
                i++;
            if (t[i] == 0)
                break;
            const int start = i;
            while (t[i] != 0 && t[i] != blank)
                i++;
            const int w = i - start;
            int end = out + w;
            if (end > margin + 1) {
                if (justify)
                    justify_line(indent);
                if (!append_new_line(new_first, new_last)) {
                    stored = false;
                    break;
                }
                clear_buffer();
                // An indent so deep that the word would not fit in a line
                // gives way to the word.
                const int lead = indent < max_line_length - w ? indent : max_line_length - w;
                put_blanks(0, lead);
                out = lead;
                end = lead + w;
            }
            std::memcpy(edit_buffer + out, t + start, static_cast<size_t>(w) * sizeof(Char));
            out = end;
            if (out < max_line_length)
                edit_buffer[out++] = blank;
            if (ends_sentence(end - 1) && out < max_line_length)
                edit_buffer[out++] = blank;
        }
    }
    if (stored)
        stored = append_new_line(new_first, new_last);  // the last line, never justified
    clear_buffer();
    return stored;
}

// Puts the new lines in place of the old ones, or, when they could not all
// be made (`stored` false), the old lines back as they were; and the
// window's top back. The next paragraph's predecessor is then known.
bool put_paragraph_back(bool stored, LineRecord* old_lines, LineRecord* new_first, LineRecord* new_last,
                        LineRecord* window_top)
{
    if (!stored) {
        // Out of memory: the paragraph goes back as it was.
        free_lines(new_first);
        insert_chain(old_lines);
        top_line = window_top;
        return false;
    }
    release_old_lines(old_lines, &window_top);
    insert_chain(new_first);
    top_line = window_top;
    known_predecessor = new_last;
    return true;
}

}  // namespace

int fill_paragraph(int justify)
{
    // The paragraph is read from its records.
    if (edited_line != nullptr && buffer_dirty != 0 && write_back(edited_line, nullptr) == nullptr)
        return 0;

    LineRecord* first = cursor_line;
    LineRecord* last = nullptr;
    const long count = count_paragraph_lines(first, &last);
    if (count == 0 || !ensure_line_after(last))
        return 0;
    const int indent = paragraph_indent(first);

    LineRecord* window_top = nullptr;
    LineRecord* old_lines = take_paragraph_out(first, count, &window_top);
    if (old_lines == nullptr)
        return 0;
    LineRecord* new_first = nullptr;
    LineRecord* new_last = nullptr;
    const bool stored = flow_words(old_lines, indent, justify, &new_first, &new_last);
    return put_paragraph_back(stored, old_lines, new_first, new_last, window_top) ? 1 : 0;
}

void format_paragraphs(int justify)
{
    show_text("Just a moment...");
    if (write_back(cursor_line, nullptr) == nullptr)
        return;  // "Out of Memory!" posted
    if (edited_line != nullptr && buffer_dirty != 0 && write_back(edited_line, nullptr) == nullptr)
        return;

    cursor_line = paragraph_search_start();
    watched_line = cursor_line;
    known_predecessor = nullptr;
    for (unsigned n = repeat_count; n > 0; n--) {
        while (!is_text_line(cursor_line) && cursor_line->next != nullptr) {
            known_predecessor = cursor_line;
            cursor_line = cursor_line->next;
        }
        if (!fill_paragraph(justify))
            break;
    }
    known_predecessor = nullptr;
    LineRecord* start = watched_line;
    watched_line = nullptr;

    if (top_line != nullptr && start != nullptr && window_row(start) != 0 && window_row(cursor_line) != 0) {
        redraw_from(start);
    } else {
        top_line = centred_top();
        redraw_from(top_line);
    }
    cursor_column = first_column;
}

void center_lines()
{
    LineRecord* line = write_back(cursor_line, nullptr);
    if (line == nullptr)
        return;  // "Out of Memory!" posted
    if (edited_line != nullptr && buffer_dirty != 0 && write_back(edited_line, nullptr) == nullptr)
        return;

    const int margin = setting_right_margin();
    LineRecord* previous = nullptr;
    for (unsigned n = repeat_count; n > 0 && line != nullptr; n--) {
        Char text[max_line_length + 1] = {};
        Char whole[max_line_length + 1];
        line_chars(line, whole);
        const Char* t = whole;
        while (is_white(*t))
            t++;
        const int length = text_length(t);
        // The form feed of a page break is not leading white space: centring
        // would take the break away. The line counts but stays as it is.
        if (length < margin && !is_page_break(line)) {
            std::memcpy(text, t, static_cast<size_t>(length) * sizeof(Char));
            clear_buffer();
            const int pad = (margin - length) / 2;
            put_blanks(0, pad);
            const int room = max_line_length - pad;
            std::memcpy(edit_buffer + pad, text, static_cast<size_t>(length < room ? length : room) * sizeof(Char));
            edited_line = line;
            buffer_dirty = 1;
            LineRecord* centred = write_back(line, previous);
            if (centred == nullptr) {
                // Out of memory: the line keeps the text of its record.
                clear_buffer();
                record_chars(line, edit_buffer);
                buffer_dirty = 0;
                break;
            }
            line = centred;
            if (window_row(line) != 0)
                draw_line(line, false);
        }
        previous = line;
        line = line->next;
    }
    restore_message_line();
}

void quote_key()
{
    show_text("Quote: ");
    next_key();
    restore_message_line();
    set_output_position(cursor_screen_row(), cursor_screen_column());
    type_char();
}

void toggle_wrap()
{
    // Any value other than 0 counts as on, also one read from a damaged record.
    setup.word_wrap = setup.word_wrap != 0 ? 0 : 1;
    document_modified = true;
    restore_message_line();
}

namespace {

constexpr MenuRow appear_rows[] = {
    {"Center", 3, center_lines},
    {"Fill", 4, [] { format_paragraphs(0); }},
    {"Justify", 5, [] { format_paragraphs(1); }},
    {"Page", 6, page_menu},
    {"Quote", 21, quote_key},
    {"Ruler", 22, ruler_menu},
    {"Setup", 26, setup_menu},
    {"Wrap", 33, toggle_wrap},
};

}  // namespace

const MenuTable appear_menu_table = make_menu<appear_rows>("APPEAR: ");

void appear_menu()
{
    run_menu_command(appear_menu_table, restore_message_line);
}
