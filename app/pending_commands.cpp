// Weak stand-ins for commands whose modules are still being written. Each
// real definition elsewhere in the program replaces its stand-in here at
// link time. Entries leave this file as their modules land.
#include "app/main_loop.h"
#include "commands/command_menu.h"
#include "commands/help.h"
#include "commands/macros.h"
#include "commands/menu.h"
#include "commands/page_layout.h"
#include "commands/paragraph_format.h"
#include "commands/ruler.h"
#include "commands/search.h"
#include "commands/setup_menu.h"
#include "commands/typestyle.h"
#include "files/background_print.h"
#include "files/document_file.h"
#include "files/file_menu.h"
#include "files/program_chain.h"
#include "files/spelling.h"
#include "text/cursor_movement.h"
#include "text/cut_paste.h"
#include "text/typing.h"

#define WEAK __attribute__((weak))

WEAK void cursor_down() { not_implemented(); }
WEAK void cursor_up() { not_implemented(); }
WEAK void page_up() { not_implemented(); }
WEAK void page_down() { not_implemented(); }
WEAK void document_start() { not_implemented(); }
WEAK void document_end() { not_implemented(); }
WEAK void cursor_right() { not_implemented(); }
WEAK void cursor_left() { not_implemented(); }
WEAK void tab_right() { not_implemented(); }
WEAK void tab_left() { not_implemented(); }
WEAK void view_left() { not_implemented(); }
WEAK void view_right() { not_implemented(); }
WEAK void line_start() { not_implemented(); }
WEAK void line_end() { not_implemented(); }
WEAK void word_right() { not_implemented(); }
WEAK void word_left() { not_implemented(); }
WEAK void next_line_start() { not_implemented(); }
WEAK void type_char() { not_implemented(); }
WEAK void enter_key() { not_implemented(); }
WEAK void backspace_key() { not_implemented(); }
WEAK void delete_key() { not_implemented(); }
WEAK void toggle_insert() { not_implemented(); }
WEAK void command_menu() { not_implemented(); }
WEAK bool print_job_running() { return false; }
WEAK void print_some() {}
WEAK void end_printing() {}
WEAK TextStream* open_document_stream(const char*, const char*) { return nullptr; }
WEAK int read_document(const char*, TextStream*, int) { return 0; }
WEAK void correct_spelling(const char*) {}
WEAK void page_menu() { not_implemented(); }
WEAK void file_menu() { not_implemented(); }
WEAK void quit_command() { not_implemented(); }
WEAK void search_menu() { not_implemented(); }
