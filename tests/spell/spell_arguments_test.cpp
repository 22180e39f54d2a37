// The command line handed over by the word processor, and what is refused.

#include "spell/spell_arguments.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include <vector>

namespace {

// One row of the table: a command line with the program name first, and whether it must be taken.
// There is no closing null pointer in argv, so its size is the argument count handed to the
// parser.
struct ArgumentCase {
    const char* what;
    std::vector<const char*> argv;
    bool accepted;
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// printed as raw bytes.
void PrintTo(const ArgumentCase& c, std::ostream* os)
{
    *os << c.what;
}

// Test names and printed values from the case's description.
std::string case_name(const char* what)
{
    // Characters other than letters and digits become underscores, so "-w without mark" gives
    // _w_without_mark. Descriptions must still differ after that, since GoogleTest wants unique
    // names within a suite.
    std::string name;
    for (const char* p = what; *p != '\0'; ++p)
        name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return name;
}

class ArgumentTable : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentTable, AcceptsOnlyTheHandOffForm)
{
    const ArgumentCase& c = GetParam();
    SpellArguments arguments;
    std::string error;
    bool ok = parse_spell_arguments(static_cast<int>(c.argv.size()), c.argv.data(), arguments, error);
    EXPECT_EQ(ok, c.accepted) << c.what;
    // A refusal must also say why; for accepted lines error is not looked at.
    if (!ok) {
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// Counting the program name, three or four entries are accepted, fewer or more refused. The rows
// with a bad mark keep both names valid, so that only the mark can be the reason for the refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentTable,
    ::testing::Values(ArgumentCase{"hand-off form", {"SPELL.EXE", "-w\x10", "a.txt", "a.txt"}, true},
                      ArgumentCase{"one name", {"SPELL.EXE", "-w\x10", "a.txt"}, true},
                      ArgumentCase{"no arguments", {"SPELL.EXE"}, false},
                      ArgumentCase{"option only", {"SPELL.EXE", "-w\x10"}, false},
                      ArgumentCase{"too many names", {"SPELL.EXE", "-w\x10", "a", "b", "c"}, false},
                      ArgumentCase{"-w without mark", {"SPELL.EXE", "-w", "a.txt", "a.txt"}, false},
                      ArgumentCase{"two bytes after -w", {"SPELL.EXE", "-w\x10\x10", "a.txt", "a.txt"}, false},
                      ArgumentCase{"other option", {"SPELL.EXE", "-x\x10", "a.txt", "a.txt"}, false},
                      ArgumentCase{"no option", {"SPELL.EXE", "a.txt", "a.txt"}, false},
                      ArgumentCase{"letter as mark", {"SPELL.EXE", "-wq", "a.txt", "a.txt"}, false},
                      ArgumentCase{"space as mark", {"SPELL.EXE", "-w ", "a.txt", "a.txt"}, false},
                      ArgumentCase{"backslash as mark", {"SPELL.EXE", "-w\\", "a.txt", "a.txt"}, false},
                      ArgumentCase{"end mark as mark", {"SPELL.EXE", "-w\x1A", "a.txt", "a.txt"}, false},
                      ArgumentCase{"empty name", {"SPELL.EXE", "-w\x10", "", "a.txt"}, false}),
    [](const ::testing::TestParamInfo<ArgumentCase>& param) { return case_name(param.param.what); });

TEST(SpellArguments, TakesMarkAndBothNames)
{
    const char* argv[] = {"SPELL.EXE", "-w\x10", "my letter.txt", "other name.txt"};
    SpellArguments arguments;
    std::string error;
    ASSERT_TRUE(parse_spell_arguments(4, argv, arguments, error));
    EXPECT_EQ(arguments.mark, 0x10);
    EXPECT_EQ(arguments.document_name, "my letter.txt");
    EXPECT_EQ(arguments.return_name, "other name.txt");

    // The first call's values are still in arguments, so this call must overwrite return_name: a
    // single name fills both fields.
    const char* one[] = {"SPELL.EXE", "-w\x10", "notes.txt"};
    ASSERT_TRUE(parse_spell_arguments(3, one, arguments, error));
    EXPECT_EQ(arguments.return_name, "notes.txt");
}

}  // namespace
