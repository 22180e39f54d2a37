// Start-up: the banner, the first key, the command-line document name,
// and keys that belong to no command.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/scenario.h"
#include "text/document_name.h"
#include "text/line_store.h"

// Runs the program on key scripts through run_scenario and checks the screen it returns, then
// calls apply_extension directly on local buffers. Rows and columns of the result count from 0, so
// rows[24] is the 25th row. The document name, its lines and the modified flag are read from
// program state after a run, so those checks must come before the next run.
TEST(Startup, BannerThenFirstKeyIsCarriedOut)
{
    ScenarioResult r = run_scenario({}, "");
    EXPECT_EQ(r.rows[24].substr(0, 29), "Quillet 1.09  Type ? for help");
    // Six characters from index 73 end at 78, which leaves the last of the 80 columns out of the
    // status text.
    EXPECT_EQ(r.rows[24].substr(73, 6), " 100% ");

    r = run_scenario({}, "<0x07>");
    EXPECT_EQ(r.rows[24].substr(0, 18), " Not implemented! ");
    EXPECT_EQ(r.attributes[24][1], 0x70);
    EXPECT_EQ(r.bells, 1);
}

TEST(Startup, KeysOutsideTheTablePostNotImplemented)
{
    for (const char* script : {"<Alt-A>", "<C-G>", "<Alt-X>"}) {
        // Right goes first, so the key under test is not the first key of the session.
        ScenarioResult r = run_scenario({}, std::string("<Right>") + script);
        EXPECT_EQ(r.rows[24].substr(0, 18), " Not implemented! ") << script;
        EXPECT_FALSE(document_modified);
    }
}

TEST(Startup, BannerOnANarrowScreen)
{
    ScenarioOptions o;
    o.columns = 40;
    ScenarioResult r = run_scenario(o, "");
    // At 40 columns the banner has a row of its own above the status line; 33 + 6 again stops one
    // column short of the edge.
    EXPECT_EQ(r.rows[23].substr(0, 29), "Quillet 1.09  Type ? for help");
    EXPECT_EQ(r.rows[24].substr(33, 6), " 100% ");
}

TEST(Startup, MissingDocumentKeepsItsName)
{
    ScenarioOptions o;
    o.args = {"NOTES"};
    ScenarioResult r = run_scenario(o, "");
    EXPECT_STREQ(document_name, "NOTES.txt");
    EXPECT_EQ(r.rows[24].substr(0, 8), "New File");
    // A document without a file still holds one empty line, not zero lines.
    EXPECT_EQ(document_lines(), std::vector<std::string>{""});
}

TEST(Startup, CommandLineNamesAndExtensions)
{
    struct {
        std::string arg;
        std::string name;
    } cases[] = {
        {"NOTES.DOC", "NOTES.DOC"}, {"A:", "A:"}, {std::string(70, 'n'), std::string(70, 'n') + ".txt"},  // kept whole
    };
    for (auto& c : cases) {
        ScenarioOptions o;
        o.args = {c.arg};
        run_scenario(o, "");
        EXPECT_EQ(std::string(document_name), c.name);
    }
}

TEST(ApplyExtension, Cases)
{
    // Status 1 does not mean the name changed: LETTER.DOC without replace is left alone and still
    // gives 1. A dot in a directory is no extension, a trailing dot counts as one, and a name
    // ending in a colon gives 0 untouched.
    struct {
        const char* name;
        int replace;
        const char* ext;
        const char* result;
        int status;
    } cases[] = {
        {"LETTER", 0, "txt", "LETTER.txt", 1},
        {"LETTER.DOC", 0, "txt", "LETTER.DOC", 1},
        {"../DOCS/LETTER", 0, "txt", "../DOCS/LETTER.txt", 1},
        {"../DOCS.D/LETTER", 0, "txt", "../DOCS.D/LETTER.txt", 1},
        {"LETTER.", 0, "txt", "LETTER.", 1},
        {"LETTER.DOC", 1, "BAK", "LETTER.BAK", 1},
        {"LETTER", 1, "BAK", "LETTER.BAK", 1},
        {"A:", 0, "txt", "A:", 0},
        {"LPT1:", 1, "BAK", "LPT1:", 0},
    };
    for (auto& c : cases) {
        // apply_extension edits in place and is passed no size, so the buffer must have the full
        // file_name_size.
        char buffer[file_name_size] = {};
        std::strcpy(buffer, c.name);
        EXPECT_EQ(apply_extension(buffer, c.ext, c.replace), c.status) << c.name;
        EXPECT_STREQ(buffer, c.result) << c.name;
    }
}

TEST(ApplyExtension, NeverOverrunsTheNameBuffer)
{
    // A name whose extension would not fit stays as it is: an extension
    // cut short would name another file.
    char buffer[file_name_size] = {};
    // The last byte stays zero from the initialiser and ends the string.
    std::memset(buffer, 'a', file_name_size - 1);
    EXPECT_EQ(apply_extension(buffer, "txt", 0), 0);
    EXPECT_EQ(std::strlen(buffer), size_t{file_name_size - 1});
    // With ".txt" this length comes to exactly file_name_size, leaving no room for the terminating
    // zero.
    buffer[file_name_size - 4] = 0;
    EXPECT_EQ(apply_extension(buffer, "txt", 0), 0);
    EXPECT_EQ(std::string(buffer), std::string(file_name_size - 4, 'a'));
    // One character shorter, name, extension and terminator fill the buffer exactly.
    buffer[file_name_size - 5] = 0;
    EXPECT_EQ(apply_extension(buffer, "txt", 0), 1);
    EXPECT_EQ(std::string(buffer), std::string(file_name_size - 5, 'a') + ".txt");
}
