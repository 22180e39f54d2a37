// Start-up, the main loop and the command table.
#pragma once

#include "platform/key_input.h"

using CommandHandler = void (*)();
// The handler of each command index, from the rows of the command keys.
extern CommandHandler const command_table[command_count];
// Runs the handler of a command index (0 to 44).
void run_command(int index);
// What the main loop does with each key next_command read (its command
// index): a step boundary of the undo history, then the key typed or its
// command run.
void run_key_command(int index);

void not_implemented();

// Start-up in the stated order, then the main loop; returns only by
// program_exit.
int program_main(int argc, char** argv);
// The layers below reach the ones above them only through hooks; this
// fills every one of them in, from the screen up. The first step of
// start-up.
void install_layer_hooks();
// Returns the whole program to the state it has when the process starts,
// layer by layer from the top (a layer's reset may still use the layers
// below it): no document, no print job, the default settings, the hooks
// at their defaults. startup_prepare then starts it again. The installed
// back end stays.
void reset_program_state();
// Start-up steps before the command line is looked at: the hooks, display,
// overlay file, empty document.
void startup_prepare();
// The command-line document (or the banner), then the correction mode when
// a spelling hand-off comes back.
void startup_document(int argc, char** argv);
// The main loop; never returns.
[[noreturn]] void main_loop();
