// The QL.OVL builder on small help directories, good and bad.
#include "tools/overlay_builder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Joins two bytes, low byte first: 0x34 0x12 gives 0x1234. The indexing is unchecked, so both `at`
// and `at + 1` must lie inside the vector.
unsigned read_uint16(const std::vector<unsigned char>& bytes, std::size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8);
}

// Keeps the leading zero, so 7 gives "07". Holds for 0 to 99 only; a larger number would yield a
// character that is no digit.
std::string two_digits(int page)
{
    return std::string(1, static_cast<char>('0' + page / 10)) + static_cast<char>('0' + page % 10);
}

// Every row ends in a line end, the last one too, so the page passes its height limit only because
// trailing empty rows are dropped before it is measured.
std::string rows_of(int rows, int columns)
{
    std::string text;
    for (int r = 0; r < rows; ++r)
        text += std::string(columns, 'x') + "\n";
    return text;
}

// A scratch help directory, removed after each test.
class HelpDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep tests running at the same time out of each other's
        // directories.
        dir = fs::temp_directory_path() /
              ("ql_ovl_builder_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        // A run that was killed may have left files under the same name; they would count as pages
        // here.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    void TearDown() override
    {
        fs::remove_all(dir);
    }

    void put(const std::string& set, const std::string& name, const std::string& contents)
    {
        fs::create_directories(dir / set);
        // Binary mode lets "\r\n" and "\n" reach the builder unchanged. The temporary stream
        // closes at the end of the statement, so the file is complete before build() reads it.
        std::ofstream(dir / set / name, std::ios::binary) << contents;
    }

    // One short page per number in each set, except those the test gives itself.
    void put_pages(std::initializer_list<int> except = {})
    {
        for (const char* set : {"wide", "narrow"}) {
            for (int page = 0; page < help_page_count; ++page) {
                if (std::find(except.begin(), except.end(), page) == except.end())
                    put(set, two_digits(page) + "-topic.txt", std::string(set) + " " + std::to_string(page) + "\n");
            }
        }
    }

    // Runs the builder; returns its error message, empty on success.
    std::string build()
    {
        std::string error;
        image.clear();
        // Assembly runs only when collecting succeeded. A failure that leaves no message gets one
        // here, since an empty result means success to the tests.
        if (!collect_help_pages(dir, pages, error) || !assemble_overlay(pages, image, error))
            return error.empty() ? "failed without a message" : error;
        return {};
    }

    unsigned offset(bool wide, int page) const
    {
        // The tail starts with the wide table and the narrow one follows it directly. Entries are
        // two bytes each, so page 5 is found 10 bytes into its table.
        const std::size_t table = image.size() - overlay_tail_size + (wide ? 0 : offset_table_size);
        return read_uint16(image, table + 2 * page);
    }

    // Collects bytes up to the 0x01 that ends the page, which is not returned. at() throws if that
    // byte is missing, so a bad offset fails the test instead of reading past the image.
    std::string page_at(unsigned at) const
    {
        std::string text;
        while (image.at(at) != 0x01)
            text.push_back(static_cast<char>(image[at++]));
        return text;
    }

    fs::path dir;
    HelpPages pages;
    // Filled by build() and read by offset() and page_at(), which therefore need a successful
    // build first.
    std::vector<unsigned char> image;
};

}  // namespace

TEST_F(HelpDirectory, EachScreenHasAFullSetOfItsOwn)
{
    put_pages();
    put("narrow", "README.md", "not a page\n");  // ignored
    ASSERT_EQ(build(), "");

    // Both sets share one list of texts: 60 wide and 60 narrow pages.
    EXPECT_EQ(pages.texts.size(), 120u);
    std::size_t help_bytes = 0;
    for (int page = 0; page < help_page_count; ++page) {
        EXPECT_EQ(page_at(offset(true, page)), "wide " + std::to_string(page));  // final line end dropped
        EXPECT_EQ(page_at(offset(false, page)), "narrow " + std::to_string(page));
        // The 2 counts the end bytes of the two pages, which page_at() leaves out.
        help_bytes += page_at(offset(true, page)).size() + page_at(offset(false, page)).size() + 2;
    }
    EXPECT_EQ(offset(true, 0), 0u);
    // Holds only if the pages lie back to back and none is stored twice. The 850 bytes are two
    // tables of 60 two-byte offsets, 240 bytes, and the 610 bytes of the record.
    EXPECT_EQ(image.size(), help_bytes + 850);

    // The settings record's place is there for Setup Write, but empty.
    EXPECT_EQ(std::count(image.end() - 610, image.end(), 0), 610);
}

TEST_F(HelpDirectory, PagesMayFillTheirScreen)
{
    put_pages({5});
    put("wide", "05-fill.txt", rows_of(24, 80));
    // The name has no topic part: the number alone is enough.
    put("narrow", "05.txt", rows_of(23, 40));
    ASSERT_EQ(build(), "");

    // 24 rows of 80 characters with 23 line ends between them: 1943 bytes, the last line end being
    // dropped.
    EXPECT_EQ(page_at(offset(true, 5)).size(), 24u * 81 - 1);
    EXPECT_EQ(page_at(offset(false, 5)).size(), 23u * 41 - 1);
}

TEST_F(HelpDirectory, ReportsAMissingPage)
{
    // Page 37 is then given for wide screens only, so the message must name the narrow set and
    // suggest a file there.
    put_pages({37});
    put("wide", "37-read.txt", "Read\n");
    std::string error = build();
    EXPECT_NE(
        error.find("help page 37 for narrow screens is missing: add " + (dir / "narrow" / "37-topic.txt").string()),
        std::string::npos)
        << error;

    // Only wide/ and narrow/ hold pages: one in another folder stands in for neither set.
    fs::remove_all(dir);
    put_pages({20});
    put("narrow", "20-wait.txt", "Wait\n");
    put("shared", "20-wait.txt", "Wait\n");
    error = build();
    EXPECT_NE(error.find("help page 20 for 80-column screens is missing"), std::string::npos) << error;
}

TEST_F(HelpDirectory, ReportsAPageGivenTwice)
{
    put_pages();
    // put_pages() has already written 12-topic.txt to this set; the number decides, not the topic.
    put("wide", "12-other.txt", "Header again\n");
    EXPECT_NE(build().find("help page 12 is given twice"), std::string::npos);
}

TEST_F(HelpDirectory, ReportsMisnamedPageFiles)
{
    put_pages();
    // Pages run from 0 to 59, so 60 is the first number out of range.
    put("narrow", "60-extra.txt", "one too many\n");
    EXPECT_NE(build().find("60-extra.txt: page files are named NN-topic.txt"), std::string::npos);

    // With this file gone, index.txt is the only fault the second build can report.
    fs::remove(dir / "narrow" / "60-extra.txt");
    put("narrow", "index.txt", "no number\n");
    EXPECT_NE(build().find("index.txt: page files are named NN-topic.txt"), std::string::npos);
}

TEST_F(HelpDirectory, ReportsPagesTooLargeForTheirScreen)
{
    struct Case {
        const char* set;
        std::string contents;
        const char* fault;
    };
    // Each text breaks a single limit, mostly by one. In the tab case 75 characters are followed
    // by a tab to cell 80, which puts the z in column 81. The page of blank rows has nothing left
    // once they are dropped.
    const Case cases[] = {
        {"wide", rows_of(3, 81), "row 1 is 81 columns wide; at most 80 fit"},
        {"wide", rows_of(25, 10), "has 25 rows; at most 24 fit"},
        {"narrow", rows_of(2, 41), "row 1 is 41 columns wide; at most 40 fit"},
        {"narrow", rows_of(24, 10), "has 24 rows; at most 23 fit"},
        {"wide", "x\n" + std::string(75, 'y') + "\tz\n", "row 2 is 81 columns wide"},
        {"wide", "dos line\r\nend\r\n", "carriage return at row 1"},
        {"wide", "\n\n   \n", "is empty"},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        put_pages({20});
        // The set not under test gets a page that fits, so the fault can come only from the other.
        // Comparing with a std::string compares the characters, not the pointers.
        put("wide", "20-wait.txt", c.set == std::string("wide") ? c.contents : "Wait\n");
        put("narrow", "20-wait.txt", c.set == std::string("narrow") ? c.contents : "Wait\n");
        const std::string error = build();
        EXPECT_NE(error.find(std::string(c.set) + "/20-wait.txt: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

TEST_F(HelpDirectory, TrailingBlankRowsDoNotCountAgainstTheHeight)
{
    put_pages({1});
    put("wide", "01-keyboard.txt", "Keyboard\n");
    // Counted as written this is 27 rows, four over the limit of 23; without the blank ones it
    // fits exactly.
    put("narrow", "01-keyboard.txt", rows_of(23, 40) + "\n\n  \n");
    EXPECT_EQ(build(), "");
}

TEST(OverlayAssembly, PagesMustFitInTheFirst64K)
{
    HelpPages pages;
    // 60 pages of 1092 bytes each with their terminators: 65520 bytes.
    pages.texts.assign(help_page_count, std::string(1091, 'x'));
    // Both tables point at the same 60 texts, so each text takes up space once although two
    // entries lead to it.
    for (int page = 0; page < help_page_count; ++page)
        pages.wide_page[page] = pages.narrow_page[page] = page;

    std::vector<unsigned char> image;
    std::string error;
    pages.texts.back().append(16, 'x');  // exactly 65536 bytes
    ASSERT_TRUE(assemble_overlay(pages, image, error)) << error;
    EXPECT_EQ(image.size(), 65536u + 850);
    // The last page is 1091 + 16 characters and its end byte, 1108 in all, and so starts at 64428,
    // or 59 * 1092. The wide table begins right after the pages, at 65536.
    EXPECT_EQ(read_uint16(image, 65536 + 2 * 59), 65536u - 1108);

    pages.texts.back().push_back('x');  // one byte more
    EXPECT_FALSE(assemble_overlay(pages, image, error));
    EXPECT_EQ(error, "the help pages take 65537 bytes; they must fit in the first 65536 bytes of QL.OVL");
}

TEST_F(HelpDirectory, WritesTheFileWholeOrNotAtAll)
{
    const std::vector<unsigned char> image_bytes = {1, 2, 3};
    std::string error;
    // Nothing has created bin yet, so the writer must make the folder itself.
    const fs::path output = dir / "bin" / "QL.OVL";
    ASSERT_TRUE(write_overlay_file(image_bytes, output, error)) << error;
    std::ifstream in(output, std::ios::binary);
    const std::vector<char> written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(written, (std::vector<char>{1, 2, 3}));
    EXPECT_FALSE(fs::exists(dir / "bin" / "QL.OVL.tmp"));

    // A directory in the way: the write fails, and no temporary file is left.
    fs::create_directories(dir / "blocked" / "QL.OVL" / "inside");
    EXPECT_FALSE(write_overlay_file(image_bytes, dir / "blocked" / "QL.OVL", error));
    EXPECT_NE(error.find("QL.OVL"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "blocked" / "QL.OVL.tmp"));
}

// SetUp() creates the scratch directory but nothing below it, so the path does not exist.
TEST_F(HelpDirectory, ReportsAMissingHelpDirectory)
{
    std::string error;
    EXPECT_FALSE(collect_help_pages(dir / "nowhere", pages, error));
    EXPECT_NE(error.find("nowhere: no such help directory"), std::string::npos) << error;
}
