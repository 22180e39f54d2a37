// The options quillet takes before the document's name, so that it
// behaves on the command line as Linux programs do.
#pragma once

enum class CommandLineAction {
    edit,          // start the editor on the arguments left
    show_help,     // print the usage text, exit status 0
    show_version,  // print the version, exit status 0
    refuse,        // an unknown option: a usage line on standard error, exit status 2
};

struct CommandLine {
    CommandLineAction action;
    // With edit, the index in argv of the first argument that is not an
    // option (argc when there is none): the document, and the checker's
    // second name after it. With refuse, the option refused.
    int first_argument;
};

// Options stand before the first other argument; "--" ends them, so that
// `quillet -- -x` opens a document named "-x", and a lone "-" is a name.
CommandLine parse_command_line(int argc, char** argv);

// The texts for show_help, show_version and refuse.
extern const char usage_text[];
extern const char version_text[];
extern const char usage_line[];
// Carries out show_help, show_version and refuse: prints the text and
// gives the exit status.
int answer_command_line(const CommandLine& line, char** argv);
