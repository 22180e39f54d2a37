// The FILE menu (Read, Write, Transfer, Print, Insert, Spelling,
// Erase_memory), the file-name prompt and opening routine they share, and
// the Quit command.
#include "files/file_menu.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "commands/menu.h"
#include "files/background_print.h"
#include "files/document_file.h"
#include "files/spelling.h"
#include "files/text_stream.h"
#include "platform/key_input.h"
#include "platform/program_exit.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "text/document_name.h"
#include "text/line_store.h"
#include "text/undo_history.h"

FileMenuState file_menu_state;

void reset_file_menu_state()
{
    file_menu_state = FileMenuState{};
}

namespace {

// The cells the prompt keeps for the answer behind a default name: a
// longer default shows only its end.
constexpr int answer_room = 20;

// " <name>: ", with the whole name when the answer keeps answer_room
// cells behind it; otherwise the scrolled-text mark and as much of the
// name's end (the file's own name) as leaves that room.
void show_default_name(const char* name)
{
    const int brackets = 5;  // " <" and ">: "
    const int row = output_row;
    const int column = output_column;
    const int cells = message_cells_from(row, column);
    const int length = static_cast<int>(std::strlen(name));
    if (length + brackets + answer_room <= cells) {
        print_format(" <%s>: ");
        print_arg(name);
        // A narrow screen breaks the prompt at a word onto the bottom
        // row, which can leave the answer too little room: then it is
        // shown again without the break.
        if (message_cells_from(output_row, output_column) >= answer_room)
            return;
        set_output_position(row, column);
        for (int i = 0; i < cells; i++)
            print_run_on(" ");
        set_output_position(row, column);
    }
    const int room = cells - brackets - answer_room;
    print_run_on(" <");
    if (length <= room) {
        print_run_on(name);
    } else {
        const char mark[2] = {static_cast<char>(scrolled_text_mark), 0};
        print_run_on(mark);
        if (room > 1)
            print_run_on(name + length - (room - 1));
    }
    print_run_on(">: ");
}

// Asked before a document read only in part is written over its file.
constexpr const char* overwrite_part_question = "Only part of %s was read. Overwrite it? ";

// True when the document may be written to `name`: always, unless it was
// read from that very file only in part and the user does not say Yes.
bool may_write_over(const char* name)
{
    if (!is_incomplete_source(name))
        return true;
    char question[PATH_MAX + 64];
    std::snprintf(question, sizeof question, overwrite_part_question, name);
    bool yes = ask_yes_no(question, "No Yes") == 1;
    restore_message_line();
    if (yes)
        forget_incomplete_source();
    return yes;
}

// The "File to Read" step of Read and Transfer, printed where the message
// line has got to.
void read_named_document()
{
    print_format("File to Read");
    TextStream* stream = open_named_file(document_name, "r");
    if (stream == nullptr)
        return;
    read_document(document_name, stream, read_whole);
    // A file still flagged as handed to the spelling checker (the checker
    // never ran on it) brings the flag along with its settings. The
    // checker's return starts the program anew, so no correction is due
    // here: the flag must not travel on into every file written later.
    if (setup.spelling_state != 0) {
        setup.remember_setup = (setup.spelling_state & hand_off_remember) ? 1 : 0;
        setup.spelling_state = 0;
    }
}

}  // namespace

char* ask_file_name(char* name)
{
    if (name[0] != 0)
        show_default_name(name);
    else
        print_format(": ");
    char answer[file_name_length_limit + 1];
    int n = read_line(0, accept_any_but_enter, answer, sizeof answer, LineKeys::text_only);
    if (n < 0) {
        restore_message_line();
        return nullptr;
    }
    if (n > 0)
        std::memcpy(name, answer, static_cast<size_t>(n) + 1);
    return name;
}

TextStream* open_named_file(char* name, const char* mode)
{
    if (ask_file_name(name) == nullptr)
        return nullptr;
    // An empty answer to an empty prompt names no file: it gets no
    // extension either, so that it is refused below. Every name fits its
    // buffer with the extension (file_name_length_limit).
    if (name[0] != 0)
        apply_default_extension(name);
    if (mode == nullptr) {
        mode = "w";
        if (!may_write_over(name))
            return nullptr;
        if (setup.create_backup)
            make_backup_copy(name);
    }
    TextStream* stream = name[0] != 0 ? open_document_stream(name, mode) : nullptr;
    if (stream != nullptr)
        return stream;
    if (mode[0] == 'r') {
        if (open_refused_not_regular())
            post_message(not_regular_message);
        else
            show_text_and_status("New File");
    } else {
        // Posted, so that it is shown even when a redraw that gave way to
        // typed-ahead keys finishes first and restores the message line.
        char message[file_name_size + 24];
        std::snprintf(message, sizeof message, "\aCannot write to %s", name);
        post_message(message);
    }
    return nullptr;
}

// Writes the edited line back and tells whether the document has changes
// that are not on disk. A write-back that failed for want of memory leaves
// the change in the edit buffer: that counts too.
static bool has_unsaved_changes()
{
    write_back(cursor_line, nullptr);
    return document_modified || buffer_dirty != 0;
}

void read_command()
{
    if (has_unsaved_changes() && ask_yes_no("Read over changed file? ", "No Yes") != 1) {
        restore_message_line();
        return;
    }
    reset_document(DocumentReset::erase);
    reset_undo_history();
    forget_incomplete_source();
    show_text("");
    read_named_document();
}

int write_command(int clear_line)
{
    if (clear_line)
        show_text("");
    print_format("Write to File");
    TextStream* stream = open_named_file(document_name, nullptr);
    if (stream == nullptr)
        return 0;
    return write_document(stream);
}

void transfer_command()
{
    bool unsaved = has_unsaved_changes();
    show_text("TRANSFER--");
    if (unsaved && !write_command(0))
        return;
    show_text("TRANSFER--");
    reset_document(DocumentReset::release_lines);
    reset_undo_history();
    forget_incomplete_source();
    char name[file_name_size];
    std::memcpy(name, document_name, sizeof name);
    std::memcpy(document_name, other_file_name, sizeof name);
    std::memcpy(other_file_name, name, sizeof name);
    show_text("TRANSFER--");
    read_named_document();
}

void insert_command()
{
    show_text("File to Insert");
    TextStream* stream = open_named_file(insert_file_name, "r");
    if (stream == nullptr) {
        restore_message_line();
        return;
    }
    read_document(insert_file_name, stream, read_insert);
    document_modified = true;
}

void erase_memory_command()
{
    if (ask_yes_no("Erase ENTIRE Memory? ", "No Yes") == 1) {
        reset_document(DocumentReset::erase);
        reset_undo_history();
        forget_incomplete_source();
    }
    restore_message_line();
}

namespace {

constexpr MenuRow file_rows[] = {
    {"Read", 37, read_command},
    {"Write", 38, [] { write_command(1); }},
    {"Transfer", 39, transfer_command},
    {"Print", 40, print_menu},
    {"Insert", 44, insert_command},
    {"Spelling", 45, check_spelling},
    {"Erase_memory", 46, erase_memory_command},
};

}  // namespace

const MenuTable file_menu_table = make_menu<file_rows>("FILE: ");

void file_menu()
{
    run_menu_command(file_menu_table);
}

void quit_command()
{
    if (macro_state == MacroState::recording) {
        post_message("Can't quit while recording a macro.");
        macro_state = MacroState::recording;  // posting ended the recording; it goes on
        return;
    }
    if (has_unsaved_changes()) {
        int answer = ask_yes_no("Save file before quitting? ", "Yes No");
        if (answer == 1) {
            if (!write_command(1))
                return;
        } else if (answer != 0) {
            restore_message_line();
            return;
        }
    }
    if (print_job_running()) {
        if (ask_yes_no("Abort printing? ", "No Yes") != 1) {
            restore_message_line();
            return;
        }
        end_printing();
    }
    clear_bottom_rows();
    program_exit(0);
}
