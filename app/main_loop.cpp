#include "app/main_loop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "app/command_menu.h"
#include "commands/commands_state.h"
#include "commands/help.h"
#include "commands/macros.h"
#include "commands/menu.h"
#include "commands/settings_file.h"
#include "files/background_print.h"
#include "files/document_file.h"
#include "files/files_state.h"
#include "files/spelling.h"
#include "files/unsaved_work.h"
#include "platform/device.h"
#include "platform/key_input.h"
#include "platform/platform_state.h"
#include "platform/program_exit.h"
#include "platform/regular_file.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "screen/open_screens.h"
#include "screen/screen_hooks.h"
#include "screen/screen_state.h"
#include "screen/text_window.h"
#include "spell/marked_copy_name.h"
#include "text/cursor_movement.h"
#include "text/document_name.h"
#include "text/line_store.h"
#include "text/text_state.h"
#include "text/typing.h"
#include "text/undo_history.h"
#include "text/view.h"

#define QUILLET_HANDLER_COLUMN(code, name, handler) handler,
CommandHandler const command_table[command_count] = {QUILLET_COMMAND_ROWS(QUILLET_HANDLER_COLUMN)};
#undef QUILLET_HANDLER_COLUMN

namespace {

constexpr const char* banner = "Quillet 1.09  Type ? for help";
const char spelling_mark[2] = {0x10, 0};

// Copies a command-line name whole into document_name and gives it the
// default extension. A name too long to keep whole is not taken: false,
// and document_name stays as it was.
bool take_document_name(const char* argument)
{
    size_t length = std::strlen(argument);
    if (length > static_cast<size_t>(file_name_length_limit))
        return false;
    std::memset(document_name, 0, sizeof document_name);
    std::memcpy(document_name, argument, length);
    apply_default_extension(document_name);
    return true;
}

// True for the marked copy the spelling checker made of a document and
// names first when it starts the program again with two names: its name
// has the pattern the checker gives such copies, it is a regular file of
// the user's own (no link), and its settings trailer carries the hand-off
// flag. Only such a file is deleted once read: a user who types two names
// must never lose the first.
bool is_returned_copy(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* base = slash != nullptr ? slash + 1 : path;
    const size_t prefix = sizeof marked_copy_prefix - 1;
    const size_t suffix = sizeof marked_copy_suffix - 1;
    if (std::strlen(base) != prefix + marked_copy_random_length + suffix ||
        std::strncmp(base, marked_copy_prefix, prefix) != 0 ||
        !is_mkstemp_filling(base + prefix, marked_copy_random_length) ||
        std::strcmp(base + prefix + marked_copy_random_length, marked_copy_suffix) != 0)
        return false;
    struct stat st;
    if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
        return false;
    SetupRecord record;
    int fd = keep_regular_file(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return read_settings_trailer(fd, &record) == 1 && (record.spelling_state & hand_off_flag) != 0;
}

}  // namespace

namespace {

// A new screen size: the help pages written for the layout it has (80
// columns or fewer), then the whole screen drawn again.
void follow_screen_size()
{
    load_help_page_table();
    redraw_whole_screen();
}

}  // namespace

void install_layer_hooks()
{
    install_screen_hooks();
    device_hooks.size_changed = follow_screen_size;
    install_print_hooks();
    menu_hooks.run_command = run_command;
    program_hangup_hook = keep_unsaved_work;
}

void reset_program_state()
{
    reset_files_state();
    reset_commands_state();
    reset_screen_state();
    reset_text_state();
    reset_platform_state();
}

void run_command(int index)
{
    command_table[index]();
}

void run_key_command(int index)
{
    undo_command_boundary(run_of_key(last_key));
    if (is_text_key(last_key))
        type_char();
    else
        command_table[index]();
}

void not_implemented()
{
    post_message("Not implemented!");
    restore_message_line();
}

void startup_prepare()
{
    install_layer_hooks();
    detect_display();
    highlight_attribute = highlight_for(Typestyle::none, screen_device.colour);
    window_rows = window_rows_of_screen();
    // Once, from the width at start-up: a later resize keeps the margin.
    setup.right_margin = wide_screen() ? 64 : 34;
    load_overlay();
    reset_document(DocumentReset::start_up);
    // The DOS version check has no counterpart here: this is never DOS 1.
}

void startup_document(int argc, char** argv)
{
    if (argc > 1) {
        if (!take_document_name(argv[1])) {
            show_text_and_status(name_too_long_message);
            return;
        }
        const bool returned_copy = argc > 2 && is_returned_copy(argv[1]);
        TextStream* stream = open_document_stream(document_name, "r");
        if (stream == nullptr) {
            if (open_refused_not_regular())
                post_message(not_regular_message);
            else
                show_text_and_status("New File");
            return;
        }
        read_document(document_name, stream, returned_copy ? read_returned_copy : read_whole);
        if (setup.spelling_state != 0) {
            // The second name counts only with the checker's copy: any other
            // first name stays the document's, and its file stays.
            if (returned_copy) {
                unlink(argv[1]);
                take_document_name(argv[2]);
                move_incomplete_source(document_name);
            }
            correct_spelling(spelling_mark);
        }
        return;
    }
    show_text_and_status(banner);
    {
        OpenScreen shown([](void*) { show_text_and_status(banner); }, nullptr);
        next_key();
    }
    if (last_key == '?') {
        show_help(0);
    } else {
        key_pending = true;
        restore_message_line();
    }
}

void main_loop()
{
    for (;;) {
        update_screen();
        run_key_command(next_command());
    }
}

int program_main(int argc, char** argv)
{
    startup_prepare();
    startup_document(argc, argv);
    main_loop();
}
