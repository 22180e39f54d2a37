// File Spelling: writes the document with the hand-off flag in its settings
// trailer and replaces the word processor by SPELL.EXE; and the SPELL
// correction mode that walks the marks the checker put in front of each
// questionable word when it started the word processor again.
#include "files/spelling.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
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
#include "platform/unicode.h"
#include "screen/message_line.h"
#include "screen/open_screens.h"
#include "screen/text_window.h"
#include "text/cursor_movement.h"
#include "text/document_name.h"
#include "text/line_store.h"
#include "text/view.h"
#include "text/undo_history.h"

namespace {

constexpr char checker_name[] = "SPELL.EXE";
constexpr char dictionary_name[] = "DICTNARY.SPL";
constexpr char additions_name[] = "ADDDICT.SPL";

// The state of one correction run.
struct CorrectionRun {
    bool changed;           // a Change was made
    TextStream* additions;  // ADDDICT.SPL, open from the first addition on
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
    const SearchPattern pattern = search_pattern(from);
    const SearchPattern replacement = search_pattern(to != nullptr ? to : "");
    const int lf = pattern.length;
    const int lt = to != nullptr ? replacement.length : lf - mark_length;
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
        LineView text = line_view(line);
        int length = text.length;
        bool changed = false;
        bool stop = false;
        while (column < length) {
            const int at = match_in_line(pattern, text, column);
            if (at < 0)
                break;
            if (at + lf < length && is_spelling_word_char(text[at + lf])) {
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
                length = replace_in_edit_buffer(at, lf, replacement.chars, lt);
            } else {
                std::memmove(edit_buffer + at, edit_buffer + at + mark_length,
                             static_cast<size_t>(length - at - mark_length + 1) * sizeof(Char));
                length -= mark_length;
                buffer_dirty++;
            }
            text = line_view(line);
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
// directory, along PATH or in the installation, when that folder can be
// written; else in the user's folder for words (an installed dictionary
// belongs to root); in the current directory when there is no DICTNARY.SPL.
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
    path[n - (sizeof dictionary_name - 1)] = 0;
    bool writable = access(path[0] != 0 ? path : ".", W_OK | X_OK) == 0;
    std::strcpy(path + n - (sizeof dictionary_name - 1), additions_name);
    char folder[program_path_size];
    if (!writable && make_user_folder(UserPlace::words, folder, sizeof folder) &&
        std::strlen(folder) + sizeof additions_name + 1 <= size)
        std::snprintf(path, size, "%s/%s", folder, additions_name);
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

// The word the checker questioned, read from behind its mark, and the
// pattern "mark, word" its occurrences are found by.
struct MarkedWord {
    char word[max_line_length * utf8_max_length + 1];  // UTF-8
    int length;                                        // in characters
    char marked[max_line_length * (utf8_max_length + 1) + 2];
};

// Reading: the word after the mark at (line, column).
void read_marked_word(const LineRecord* line, int column, const char* mark, int mark_length, MarkedWord* w)
{
    const LineView text = line_view(line);
    int n = 0;
    int bytes = 0;
    for (int i = column + mark_length; i < text.length && is_spelling_word_char(text[i]) && n < max_line_length;
         i++, n++)
        bytes += utf8_encode(plain_char(text[i]), reinterpret_cast<uint8_t*>(w->word + bytes));
    w->word[bytes] = 0;
    w->length = n;
    std::memcpy(w->marked, mark, static_cast<size_t>(mark_length));
    std::memcpy(w->marked + mark_length, w->word, static_cast<size_t>(bytes) + 1);
}

// Redrawing: puts the cursor behind the word and shows the word in reverse
// video.
void show_marked_word(LineRecord* line, int column, int mark_length, const MarkedWord& w)
{
    go_to(line, column + mark_length + w.length);
    // No main loop runs meanwhile: a redraw that gave way to typed-ahead
    // keys is finished here once they are used up.
    if (!key_ready() && pending_redraw != nullptr)
        redraw_from(pending_redraw);
    show_match(line, column + mark_length, w.length, true);
}

// The questioned word as it is shown, for showing it again.
struct ShownWord {
    LineRecord* line;
    int column;
    int length;
};

void show_word_again(void* state)
{
    const ShownWord* w = static_cast<const ShownWord*>(state);
    show_match(w->line, w->column, w->length, true);
}

// Deciding and changing for one questioned word: the SPELL menu is asked
// again until an answer is carried out (a Change to nothing and an addition
// that failed ask again). True when the answer was Exit.
bool settle_marked_word(CorrectionRun& run, LineRecord* line, int column, const char* mark, int mark_length,
                        const MarkedWord& w)
{
    for (;;) {
        switch (run_menu(spell_menu_table)) {
        case 'i': replace_marked_word(line, column, w.marked, mark_length, nullptr); return false;
        case 'c': {
            char answer[search_string_size];
            if (ask_search_string("Change to: ", answer, false) <= 0)
                continue;
            replace_marked_word(line, column, w.marked, mark_length, answer);
            run.changed = true;
            return false;
        }
        case 'a':
            if (!add_to_dictionary(run, w.word))
                continue;
            replace_marked_word(line, column, w.marked, mark_length, nullptr);
            return false;
        case 'e': change_from(0, line, column, mark, ""); return true;
        default:
            // Esc: the same mark is found again and its word offered.
            return false;
        }
    }
}

// Starting the run: the Remember setting as it was before File Spelling
// set it for the hand-off, and the cursor at the document's start.
void begin_correction()
{
    setup.remember_setup = (setup.spelling_state & 0x10) ? 1 : 0;
    setup.spelling_state = 0;
    menu_shown = true;
    // With no line held changed in the edit buffer, moving the cursor never
    // replaces a line record under the walk.
    write_back(edited_line, nullptr);
    go_to(first_line, 0);
}

// Ending the run: the additions file closed, the cursor back at the
// document's start, and the hand-off flag taken off the document's file.
void end_correction(CorrectionRun& run)
{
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

}  // namespace

void correct_spelling(const char* mark)
{
    CorrectionRun run{false, nullptr};
    begin_correction();
    // Each correction is a step of its own, from the document as read.
    close_undo_step();
    const int mark_length = static_cast<int>(std::strlen(mark));
    LineRecord* line = first_line;
    int column = 0;
    bool exit_spell = false;
    while (!exit_spell && mark_length > 0) {
        line = find_from(line, &column, mark);
        if (line == nullptr)
            break;
        MarkedWord w;
        read_marked_word(line, column, mark, mark_length, &w);
        show_marked_word(line, column, mark_length, w);
        // While the SPELL menu waits, a new screen size shows the word again.
        ShownWord shown_word = {line, column + mark_length, w.length};
        const OpenScreen shown(show_word_again, &shown_word);
        exit_spell = settle_marked_word(run, line, column, mark, mark_length, w);
        close_undo_step();
        // The replacements may have made the mark's line a new record: go
        // on from the cursor line, which is kept pointing at it.
        line = cursor_line;
    }
    end_correction(run);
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
