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

WEAK bool print_job_running() { return false; }
WEAK void print_some() {}
WEAK void end_printing() {}
WEAK void page_menu() { not_implemented(); }
WEAK void print_menu() { not_implemented(); }
