// txconfig's options, the same as quillet's: --help and --version answer
// and end the program, "--" ends the options, any other option is refused.
// Other arguments are passed over: the program takes none.
#pragma once

extern const char txconfig_usage_text[];
extern const char txconfig_version_text[];
extern const char txconfig_usage_line[];

// -1 when the configuration is to run, else the exit status after the
// answer has been printed (0 for --help and --version, 2 for an unknown
// option, with the usage line on standard error).
int answer_txconfig_options(int argc, char** argv);
