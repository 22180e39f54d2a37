// Start-up, the main loop and the command table.
#pragma once
#include "platform/setup_record.h"

// File names live in buffers of this size: a Linux path has up to 4,095
// bytes, and a name is kept whole or refused, never cut.
constexpr int file_name_size = 4096;
// The longest name taken from the user or the command line: the default
// extension, a dot and as much as the settings record can hold, must still
// fit the buffer behind it.
constexpr int file_name_length_limit =
    file_name_size - 1 - static_cast<int>(sizeof(SetupRecord::default_extension));
// The message a name that does not fit where it must go is refused with.
constexpr const char name_too_long_message[] = "Name too long";

extern char document_name[file_name_size];

using CommandHandler = void (*)();
extern CommandHandler const command_table[43];

// name must be a buffer of file_name_size bytes. A result that would not
// fit it leaves the name unchanged and gives 0.
int apply_extension(char* name, const char* extension, int replace);
// apply_extension with the default extension of the settings, in add mode.
int apply_default_extension(char* name);
void not_implemented();

// Start-up in the stated order, then the main loop; returns only by
// program_exit.
int program_main(int argc, char** argv);
// The layers below reach the ones above them only through hooks; this
// fills every one of them in, from the screen up. The first step of
// start-up.
void install_layer_hooks();
// Start-up steps before the command line is looked at: the hooks, display,
// overlay file, empty document.
void startup_prepare();
// The command-line document (or the banner), then the correction mode when
// a spelling hand-off comes back.
void startup_document(int argc, char** argv);
// The main loop; never returns.
[[noreturn]] void main_loop();
