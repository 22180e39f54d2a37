// The ncursesw presenter: shows the device grid on a real terminal and
// reads its keys. Returns false (with a message printed) when the terminal
// is too small or cannot be used.
#pragma once

bool terminal_install();
// Restores the terminal (safe to call more than once, and from a signal
// handler's exit path).
void terminal_restore();
