// Replacing the running program by another.
#pragma once

// argv-style: program path and its arguments, nullptr-terminated. Returns
// -1 when the program could not be started; does not return otherwise.
int run_program(const char* path, char* const argv[]);
