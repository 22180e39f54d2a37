/*
 * Turns the first argument into an action and an index into argv, then carries out the actions
 * that end the program. parse_command_line only decides and prints nothing; answer_command_line
 * does the printing and gives the exit status. The two share no state beyond the CommandLine
 * passed between them, so argv must still be in its original order when a refused option is named
 * from it.
 */
#include "app/command_line.h"

#include <cstdio>
#include <cstring>

// The version number stands here, in usage_text and in the banner of the main loop; the three
// change together.
const char version_text[] = "Quillet 1.09\n";
const char usage_line[] = "Usage: quillet [--help] [--version] [--] [FILE]\n";
const char usage_text[] = "Quillet 1.09, a full-screen word processor for text terminals.\n"
                          "\n"
                          "Usage: quillet [FILE]\n"
                          "  Edits FILE (.txt is added to a name without an extension), or a new\n"
                          "  document when none is named.\n"
                          "  -h, --help     show this text and exit\n"
                          "  -V, --version  show the version and exit\n"
                          "  --             end the options: quillet -- -x edits a file named -x\n"
                          "\n"
                          "Keys: Esc opens the COMMAND menu; Esc Q (Quit) leaves; ? at the start\n"
                          "and in every menu shows help.\n"
                          "\n"
                          "Files: QL.OVL (settings and help pages) is looked for in the current\n"
                          "folder, then $XDG_CONFIG_HOME/quillet (~/.config/quillet), along PATH\n"
                          "and in the installation's share/quillet; Setup Write saves to the copy\n"
                          "in ~/.config/quillet when the one found cannot be written. Words added\n"
                          "to the dictionary go beside DICTNARY.SPL, or to $XDG_DATA_HOME/quillet\n"
                          "(~/.local/share/quillet). See quillet(1).\n";

namespace {

struct OptionRow {
    const char* short_name;
    const char* long_name;
    CommandLineAction action;
};

// Both spellings are compared whole, so -hV matches no row and is refused. A new row needs a case
// in answer_command_line and a line in usage_text.
constexpr OptionRow options[] = {
    {"-h", "--help", CommandLineAction::show_help},
    {"-V", "--version", CommandLineAction::show_version},
};

}  // namespace

CommandLine parse_command_line(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        const char* argument = argv[i];
        // For `quillet -- -x` argc is 3 and the index given is 2; for a bare `quillet --` it is 2,
        // equal to argc, which means no document.
        if (std::strcmp(argument, "--") == 0)
            return {CommandLineAction::edit, i + 1};
        // An empty argument also ends up here and counts as a name.
        if (argument[0] != '-' || argument[1] == 0)
            return {CommandLineAction::edit, i};
        for (const OptionRow& row : options) {
            if (std::strcmp(argument, row.short_name) == 0 || std::strcmp(argument, row.long_name) == 0)
                return {row.action, i};
        }
        return {CommandLineAction::refuse, i};
    }
    return {CommandLineAction::edit, argc};
}

int answer_command_line(const CommandLine& line, char** argv)
{
    switch (line.action) {
    // Output to stdout is buffered, so a full disk may show only at the flush; its result decides
    // between status 0 and 1.
    case CommandLineAction::show_help: std::fputs(usage_text, stdout); return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLineAction::show_version: std::fputs(version_text, stdout); return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLineAction::refuse:
        std::fprintf(stderr, "quillet: unknown option %s\n%s", argv[line.first_argument], usage_line);
        return 2;
    case CommandLineAction::edit: break;
    }
    return 0;
}
