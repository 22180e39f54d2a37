// The options before the document's name: --help, --version, "--", and
// any other one refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// Checks how leading arguments are sorted into an action and an index, and what answering an
// action prints and returns. The parsing cases go through a helper that builds an argv as main
// would get it, program name at index 0 and a null at the end. The answering test skips the parser
// and passes hand-made actions with indexes into an argv of its own, so a fault in one half does
// not hide in the other.
CommandLine parse(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "quillet");
    std::vector<char*> argv;
    // The pointers lead into the strings of this by-value parameter, so they are taken after the
    // insert, which can move the strings, and they end with this call.
    for (std::string& a : arguments)
        argv.push_back(a.data());
    // Not counted in argc, which is the size of arguments.
    argv.push_back(nullptr);
    return parse_command_line(static_cast<int>(arguments.size()), argv.data());
}

}  // namespace

TEST(CommandLine, OptionsBeforeTheDocument)
{
    struct Case {
        std::vector<std::string> arguments;
        CommandLineAction action;
        int first_argument;
    };
    // Indexes count from argv[0]: for "--", "-x" the name is at 2. For "--" alone 2 equals argc,
    // so no document is named.
    const Case cases[] = {
        {{}, CommandLineAction::edit, 1},
        {{"notes"}, CommandLineAction::edit, 1},
        {{"notes", "--help"}, CommandLineAction::edit, 1},  // the checker's second name is no option
        {{"-"}, CommandLineAction::edit, 1},                // a lone "-" is a name
        {{"--", "-x"}, CommandLineAction::edit, 2},
        {{"--", "--"}, CommandLineAction::edit, 2},
        {{"--"}, CommandLineAction::edit, 2},
        {{"--help"}, CommandLineAction::show_help, 1},
        {{"-h", "notes"}, CommandLineAction::show_help, 1},
        {{"--version"}, CommandLineAction::show_version, 1},
        {{"-V"}, CommandLineAction::show_version, 1},
        {{"-x"}, CommandLineAction::refuse, 1},
        {{"--helpme"}, CommandLineAction::refuse, 1},
        {{"-hV"}, CommandLineAction::refuse, 1},
    };
    for (const Case& c : cases) {
        CommandLine line = parse(c.arguments);
        std::string shown;
        for (const std::string& a : c.arguments)
            shown += " " + a;
        EXPECT_EQ(line.action, c.action) << "quillet" << shown;
        EXPECT_EQ(line.first_argument, c.first_argument) << "quillet" << shown;
    }
}

TEST(CommandLine, AnswersAndExitStatuses)
{
    std::string version = "--version", help = "--help", wrong = "-q";
    char* argv[] = {nullptr, version.data(), help.data(), wrong.data()};
    testing::internal::CaptureStdout();
    EXPECT_EQ(answer_command_line({CommandLineAction::show_version, 1}, argv), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Quillet 1.09\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(answer_command_line({CommandLineAction::show_help, 2}, argv), 0);
    std::string usage = testing::internal::GetCapturedStdout();
    EXPECT_NE(usage.find("quillet [FILE]"), std::string::npos) << usage;
    testing::internal::CaptureStderr();
    // Index 3 picks "-q" out of argv, and the message must quote it.
    EXPECT_EQ(answer_command_line({CommandLineAction::refuse, 3}, argv), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("quillet: unknown option -q\n") + usage_line);
}
