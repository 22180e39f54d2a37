// File Spelling: writes the document with the hand-off flag in its settings
// trailer and replaces the word processor by SPELL.EXE; and the SPELL
// correction mode that walks the marks the checker put in front of each
// questionable word when it started the word processor again.
#include "files/spelling.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "commands/menu.h"
#include "commands/search.h"
#include "commands/settings_file.h"
#include "files/document_file.h"
#include "files/file_menu.h"
#include "files/program_chain.h"
#include "files/text_stream.h"
#include "platform/device.h"
#include "platform/key_input.h"
#include "platform/path_search.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "screen/open_screens.h"
#include "screen/text_window.h"
#include "text/cursor_movement.h"
#include "text/document_name.h"
#include "text/line_store.h"
#include "text/view.h"

namespace {

constexpr char checker_name[] = "SPELL.EXE";
constexpr char dictionary_name[] = "DICTNARY.SPL";
constexpr char additions_name[] = "ADDDICT.SPL";

// The characters a word is made of, as the checker takes them too (unlike
// the movement keys' is_word_char, no '.').
bool is_checker_word_char(int c)
{
    c &= 0x7F;
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\'';
}

int text_length(const unsigned char* text)
{
    return static_cast<int>(strnlen(reinterpret_cast<const char*>(text), max_line_length));
}

// The state of one correction run.
struct CorrectionRun {
    bool changed;             // a Change was made
    TextStream* additions;    // ADDDICT.SPL, open from the first addition on
};

// True (and the key used up) when the next key typed is Esc. Any other
// key stays where it is: it is the user's answer to the next SPELL menu.
bool esc_typed()
{
    if (!key_ready() || !screen_device.held_key_present || screen_device.held_key != key::esc)
        return false;
    next_key();
    return true;
}

// Puts `to` in place of the lf characters at `column` of the edit buffer,
// every byte with the typestyle of the first replaced character; the line
// is cut at 255 characters. Returns the new length.
int replace_in_edit_buffer(int column, int lf, const char* to)
{
    unsigned char built[2 * max_line_length + 2];
    int length = text_length(edit_buffer);
    std::memcpy(built, edit_buffer, static_cast<size_t>(column));
    int n = column;
    unsigned char style = edit_buffer[column] & 0x80;
    for (const char* p = to; *p; p++)
        built[n++] = static_cast<unsigned char>(*p) | style;
    for (int i = column + lf; i < length; i++)
        built[n++] = edit_buffer[i];
    if (n > max_line_length)
        n = max_line_length;
    std::memset(edit_buffer, 0, sizeof edit_buffer);
    std::memcpy(edit_buffer, built, static_cast<size_t>(n));
    buffer_dirty++;
    return n;
}

// Handles every occurrence of `from` (the mark and a word) at or after
// (line, column) that the text does not continue as a longer word: the
// character after it must be the line's end or one that cannot be part of
// a word, so that Ignore on "teh" leaves a marked "tehran" marked. With
// `to` each occurrence becomes `to` (with the mark's typestyle); without,
// only its mark (the first mark_length bytes) is taken out, so the word
// stays exactly as it was written, capitals and typestyle included.
// Otherwise this is the change engine of Change All: "Just a moment...",
// Esc typed meanwhile stops it, a `to` holding `from` is not matched again.
// Unlike Change All, keys typed ahead other than Esc are kept.
void replace_marked_word(LineRecord* line, int column, const char* from, int mark_length, const char* to)
{
    show_text("Just a moment...");
    const int lf = static_cast<int>(std::strlen(from));
    const int lt = to != nullptr ? static_cast<int>(std::strlen(to)) : lf - mark_length;
    if (lf == 0)
        return;
    // Every line is a record from here on, so that the predecessor kept
    // while walking stays valid.
    if (edited_line != nullptr) {
        bool was_line = edited_line == line;
        LineRecord* done = write_back(edited_line, nullptr);
        if (done == nullptr)
            return;
        if (was_line)
            line = done;
    }
    LineRecord* predecessor = previous_line(line);
    if (column < 0)
        column = 0;
    while (line != nullptr) {
        const unsigned char* text = line_text(line);
        int length = text_length(text);
        bool changed = false;
        bool stop = false;
        while (column < length) {
            int i = match_in_line(from, text + column);
            if (i < 0)
                break;
            int at = column + i;
            if (is_checker_word_char(text[at + lf])) {
                column = at + 1;
                continue;
            }
            if (esc_typed()) {
                post_message("Escape detected -- no more changes made.");
                stop = true;
                break;
            }
            if (!load_line(line))
                return;
            if (to != nullptr) {
                length = replace_in_edit_buffer(at, lf, to);
            } else {
                std::memmove(edit_buffer + at, edit_buffer + at + mark_length,
                             static_cast<size_t>(length - at - mark_length + 1));
                length -= mark_length;
                buffer_dirty++;
            }
            text = edit_buffer;
            changed = true;
            column = at + lt;
        }
        if (changed) {
            line = write_back(line, predecessor);
            if (line == nullptr)
                return;
            if (window_row(line) != 0)
                draw_line(line, false);
        }
        if (stop)
            return;
        predecessor = line;
        line = line->next;
        column = 0;
    }
}

// Where ADDDICT.SPL belongs: beside the DICTNARY.SPL found in the current
// directory or along PATH, else in the current directory.
void additions_path(char* path, size_t size)
{
    int fd = find_on_path(dictionary_name, O_RDONLY, path, size);
    if (fd < 0) {
        std::strcpy(path, additions_name);
        return;
    }
    close(fd);
    // The path found ends in the name DICTNARY.SPL (12 characters); the
    // shorter ADDDICT.SPL takes its place.
    size_t n = std::strlen(path);
    std::strcpy(path + n - (sizeof dictionary_name - 1), additions_name);
}

// Shows a failure of the additions file in reverse video on the message
// line with the bell, and keeps it there until a key is typed: the SPELL
// menu, drawn again at once, would hide it. The key is left for the menu.
void show_additions_failure(const char* message)
{
    show_text("\xFE");
    print_text(message);
    reverse_video_off();
    // The failure stays until a key comes; a new screen size meanwhile
    // draws the SPELL menu's screen again, and then the key is awaited.
    while (!key_ready()) {
        device_follow_size();
        device_backend.wait_input(-1);
    }
}

// Writes the word to ADDDICT.SPL, creating (and so emptying) the file at
// the first addition of the run. False after the failure has been shown.
bool add_to_dictionary(CorrectionRun& run, const char* word)
{
    if (run.additions == nullptr) {
        char path[program_path_size];
        additions_path(path, sizeof path);
        run.additions = stream_open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666, stream_write);
        if (run.additions == nullptr) {
            show_additions_failure("\aCannot open dictionary addition file.");
            return false;
        }
    }
    if (word[0] == 0)
        return true;
    for (const char* p = word; *p; p++)
        stream_put(run.additions, static_cast<unsigned char>(*p));
    stream_put(run.additions, '\n');
    // Flushed at once, so that the word is in the file whatever ends the run.
    if (stream_flush(run.additions) != 0) {
        show_additions_failure("\aCannot write to dictionary addition file.");
        return false;
    }
    return true;
}

}  // namespace

void correct_spelling(const char* mark)
{
    setup.remember_setup = (setup.spelling_state & 0x10) ? 1 : 0;
    setup.spelling_state = 0;
    CorrectionRun run{false, nullptr};
    menu_shown = true;
    // With no line held changed in the edit buffer, moving the cursor never
    // replaces a line record under the walk.
    write_back(edited_line, nullptr);
    go_to(first_line, 0);

    const int mark_length = static_cast<int>(std::strlen(mark));
    LineRecord* line = first_line;
    int column = 0;
    bool exit_spell = false;
    while (!exit_spell && mark_length > 0) {
        line = find_from(line, &column, mark);
        if (line == nullptr)
            break;

        // The word after the mark, and the pattern "mark, word".
        const unsigned char* text = line_text(line);
        char word[max_line_length + 1];
        int n = 0;
        for (int i = column + mark_length; text[i] != 0 && is_checker_word_char(text[i]) && n < max_line_length; i++)
            word[n++] = static_cast<char>(text[i] & 0x7F);
        word[n] = 0;
        char marked[2 * max_line_length + 2];
        std::strcpy(marked, mark);
        std::strcat(marked, word);

        go_to(line, column + mark_length + n);
        // No main loop runs meanwhile: a redraw that gave way to typed-ahead
        // keys is finished here once they are used up.
        if (!key_ready() && pending_redraw != nullptr)
            redraw_from(pending_redraw);
        show_match(line, column + mark_length, n, true);
        struct ShownWord {
            LineRecord* line;
            int column;
            int length;
        } shown_word = {line, column + mark_length, n};
        const OpenScreen shown(
            [](void* s) {
                const ShownWord* w = static_cast<const ShownWord*>(s);
                show_match(w->line, w->column, w->length, true);
            },
            &shown_word);

        bool asking = true;
        while (asking) {
            asking = false;
            switch (run_menu(spell_menu_table)) {
            case 'i':
                replace_marked_word(line, column, marked, mark_length, nullptr);
                break;
            case 'c': {
                char answer[search_string_size];
                int k = ask_search_string("Change to: ", answer, false);
                if (k <= 0) {
                    asking = true;
                    break;
                }
                replace_marked_word(line, column, marked, mark_length, answer);
                run.changed = true;
                break;
            }
            case 'a':
                if (!add_to_dictionary(run, word)) {
                    asking = true;
                    break;
                }
                replace_marked_word(line, column, marked, mark_length, nullptr);
                break;
            case 'e':
                change_from(0, line, column, mark, "");
                exit_spell = true;
                break;
            default:
                // Esc: the same mark is found again and its word offered.
                break;
            }
        }
        // The replacements may have made the mark's line a new record: go
        // on from the cursor line, which is kept pointing at it.
        line = cursor_line;
    }

    if (run.additions != nullptr)
        stream_close(run.additions);
    go_to(first_line, 0);
    ensure_cursor_visible();
    restore_message_line();
    document_modified = run.changed;
    // The document's own file still carries the flag File Spelling wrote
    // into its trailer; left there, the next start on that file would
    // count as the checker's return again.
    clear_hand_off_flag(document_name);
}

void check_spelling()
{
    show_text("Check spelling of File");
    TextStream* stream = open_named_file(document_name, nullptr);
    if (stream == nullptr) {
        restore_message_line();
        return;
    }
    setup.spelling_state = static_cast<int16_t>((setup.remember_setup != 0 ? 16 : 0) + 1);
    setup.remember_setup = 1;
    int written = write_document(stream);
    setup.remember_setup = (setup.spelling_state & 0x10) ? 1 : 0;
    setup.spelling_state = 0;
    if (!written)
        return;

    if (key_ready() && next_key() == key::esc) {
        post_message("Esc detected--No spelling check performed.");
        return;
    }
    show_text("Switching to spelling checker...");

    // The checker is a program: found beside this one or along PATH, never
    // in the current folder, where a received SPELL.EXE could lie.
    char path[program_path_size];
    if (find_program(checker_name, path, sizeof path)) {
        // The mark follows -w in the same argument; the document's name is
        // given twice, each in an argument of its own, so that names with
        // blanks arrive whole.
        char option[4] = {'-', 'w', spelling_mark_byte, 0};
        char name[file_name_size];
        char return_name[file_name_size];
        std::memcpy(name, document_name, sizeof name);
        std::memcpy(return_name, document_name, sizeof return_name);
        char* argv[] = {path, option, name, return_name, nullptr};
        run_program(path, argv);
    }
    post_message("Couldn't run SPELL.EXE.  No spelling check performed.");
}
