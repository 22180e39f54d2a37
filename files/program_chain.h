// Replacing the running program by another.
#pragma once

// argv-style: program path and its arguments, nullptr-terminated. Returns
// -1 when the program could not be started; does not return otherwise.
// The terminal is handed back (program_exit_hook) just before the switch
// and taken again (program_resume_hook) when the switch failed.
int run_program(const char* path, char* const argv[]);
