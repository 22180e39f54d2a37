// The controlling terminal's modes while txconfig reads from it: single
// keys without echo, or one line with the terminal's own line editing.
// The original settings come back on every way out, including Ctrl-C.
#pragma once

enum TerminalMode { terminal_untouched, terminal_keys, terminal_line };

// When standard input is a terminal, remember its settings and take over
// the signals that end or stop the program; returns 1 for a terminal.
int terminal_begin();
// Switch to the mode the next read needs (no-op when not a terminal).
void terminal_set_mode(TerminalMode mode);
// Put the terminal back as it was found.
void terminal_end();
