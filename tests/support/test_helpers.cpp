// Small helpers the tests of many files share.
#include "tests/support/test_helpers.h"

#include "platform/unicode.h"
#include "text/line_text.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/device.h"
#include "platform/headless_backend.h"
#include "screen/message_line.h"
#include "text/memory_pool.h"

std::string trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

bool starts_with(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

std::string styled(const std::string& s)
{
    std::string out;
    // The bit is set on the unsigned value: 'A', 0x41, becomes 0xC1.
    for (char c : s)
        out.push_back(static_cast<char>(static_cast<unsigned char>(c) | 0x80));
    return out;
}

std::string crlf(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::vector<std::string> split_nul(const std::string& s)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == 0) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

std::vector<std::string> numbered_lines(int count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back("line " + std::to_string(i));
    return lines;
}

// The lines become part of a key script, so a '<' in them starts a key name. Enter goes between
// lines only, and no empty line follows the last.
std::string typing_script(const std::vector<std::string>& lines)
{
    std::string s;
    for (size_t i = 0; i < lines.size(); i++) {
        if (i > 0)
            s += "<Enter>";
        s += lines[i];
    }
    return s + "<Home>";
}

bool exists(const std::string& name)
{
    struct stat st;
    // lstat looks at a link itself, so a dangling link exists here, while leads_somewhere follows
    // it and says no.
    return lstat(name.c_str(), &st) == 0;
}

bool leads_somewhere(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

std::string row_text(int row)
{
    return headless_row_text(row);
}

std::string message_row_text()
{
    // Row and width are fixed, which suits a screen of 25 rows.
    return trimmed(headless_row_text(25).substr(0, 70));
}

std::string posted()
{
    return pending_message != nullptr ? pending_message : "";
}

std::string reversed(const ScenarioResult& r, int row)
{
    std::string s;
    size_t at = 0;  // where the column's text starts in the row
    for (size_t c = 0; c < r.attributes[row - 1].size(); c++) {
        const size_t n = r.cell_bytes[row - 1][c];
        if (r.attributes[row - 1][c] == 0x70)
            s += r.rows[row - 1].substr(at, n);
        // Moves on for every column, reversed or not, by the bytes it takes in the row; the second
        // column of a wide character adds 0.
        at += n;
    }
    return s;
}

bool window_has_reverse_video(const ScenarioResult& r)
{
    for (int row = 1; row <= 24; row++)
        if (!reversed(r, row).empty())
            return true;
    return false;
}

void leave_free(uint32_t bytes)
{
    // The new capacity is what is in use plus the wanted rest: with 1000 in total, 300 free and 50
    // wanted it becomes 700 + 50 = 750.
    pool_set_capacity(pool_total_bytes() - pool_free_bytes() + bytes);
    ASSERT_EQ(pool_free_bytes(), bytes);
}

void set_chars(Char* out, const std::string& bytes)
{
    // Clearing the whole array first leaves no characters of an earlier, longer text behind the
    // new one.
    std::fill(out, out + max_line_length + 1, Char{0});
    chars_of_bytes(reinterpret_cast<const unsigned char*>(bytes.c_str()), out);
}

int chars_of_utf8(const std::string& utf8, Char* out)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    size_t at = 0;
    int n = 0;
    // Stops at max_line_length characters and drops the rest, which keeps the last element free
    // for the closing 0.
    while (at < utf8.size() && n < max_line_length) {
        const Utf8Char c = utf8_decode(bytes + at, utf8.size() - at);
        if (c.status == Utf8Status::valid) {
            out[n++] = c.code_point;
            at += static_cast<size_t>(c.length);
        } else {
            // A byte that begins no valid character is taken alone, so the loop moves on whatever
            // the input.
            out[n++] = bytes[at++];
        }
    }
    for (int i = n; i <= max_line_length; i++)
        out[i] = 0;
    return n;
}
