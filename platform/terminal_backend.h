// The terminal presenter (over ncursesw): shows the device grid on a real terminal and
// reads its keys. Returns false (with a message printed) when standard
// input or output is not a terminal, or the terminal is too small or
// cannot be used.
#pragma once

bool terminal_install();
// Restores the terminal, the keyboard's modified keys included (safe to
// call more than once, and from a signal handler's exit path). The
// program_exit_hook, so also run before a program switch.
void terminal_restore();
// Takes the terminal again after terminal_restore (a program switch that
// failed), asks for modified keys again and repaints the whole screen.
void terminal_resume();

// Ends the program after a request to end (SIGHUP, SIGTERM and every other
// signal whose default would end the process), or when the terminal has
// gone away: keeps unsaved work (program_hangup_hook) with further requests
// held back, restores the terminal and exits with status 1 (program_exit,
// which then prints exit_message). Runs in the normal flow of the program
// (never inside a signal handler), so whatever must be done before such an
// end can be added here.
[[noreturn]] void end_on_hangup_or_terminate();
