/*
 * Answers the command line before the configuration starts. The first argument decides: a known
 * option prints its text and yields an exit status, an unknown one yields 2, and anything else
 * yields -1, which tells main to go on to the dialogue.
 */
#include "txconfig/command_line.h"

#include <cstdio>
#include <cstring>

const char txconfig_version_text[] = "txconfig (Quillet 1.09)\n";
const char txconfig_usage_line[] = "Usage: txconfig [--help] [--version]\n";
const char txconfig_usage_text[] = "txconfig configures the Tabulex spreadsheet: the display, its colours and\n"
                                   "the printer, written into the settings block at the end of TX.OVL (found\n"
                                   "in the current folder or along PATH).\n"
                                   "\n"
                                   "Usage: txconfig\n"
                                   "  The questions are answered at the terminal, or read from standard input\n"
                                   "  when it is not one: txconfig < answers\n"
                                   "  -h, --help     show this text and exit\n"
                                   "  -V, --version  show the version and exit\n";

int answer_txconfig_options(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        const char* argument = argv[i];
        // The order of the tests matters: an empty argument already fails the '-' test, so
        // argument[1] is read only when argument[0] is not the terminating zero. A lone "-" counts
        // as a plain argument.
        if (std::strcmp(argument, "--") == 0 || argument[0] != '-' || argument[1] == 0)
            return -1;
        if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0) {
            std::fputs(txconfig_usage_text, stdout);
            // Flushing here lets a failed write, such as to a full disk, show up as status 1.
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(argument, "-V") == 0 || std::strcmp(argument, "--version") == 0) {
            std::fputs(txconfig_version_text, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        std::fprintf(stderr, "txconfig: unknown option %s\n%s", argument, txconfig_usage_line);
        return 2;
    }
    return -1;
}
