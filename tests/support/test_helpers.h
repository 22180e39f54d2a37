// Small helpers the tests of many files share: text of the screen and of
// results, names on disk, memory left in the pool. Needs the screen layer
// and the layers below it (not the whole program), so the unit tests of
// the screen and files layers can use it as well as the scenario tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/scenario.h"
#include "text/typestyle.h"

// The text without its trailing blanks.
std::string trimmed(std::string s);
bool starts_with(const std::string& s, const std::string& prefix);
// The text with every character styled (bit 7 set).
std::string styled(const std::string& s);
// LF as CR LF, as a text stream writes it.
std::string crlf(const std::string& s);
// The NUL-terminated parts of s (what follows the last NUL is dropped).
std::vector<std::string> split_nul(const std::string& s);
// "line 0", "line 1", ...: count lines.
std::vector<std::string> numbered_lines(int count);
// Keys that type the lines (overtype mode: Enter goes on to a new line)
// and bring the cursor back to the start of the document.
std::string typing_script(const std::vector<std::string>& lines);

// A text of characters from a text of bytes, one character a byte (bit 7
// the typestyle mark), as the line records of ASCII hold it, up to the
// first NUL; out has room for max_line_length + 1 and is 0 after the text.
void set_chars(Char* out, const std::string& bytes);
// The same from UTF-8 (every character unstyled; a byte that starts no
// character is taken as the Latin-1 character of its value). Returns how
// many characters.
int chars_of_utf8(const std::string& utf8, Char* out);

// Something has the name: a file, a folder, or a link, whatever it leads to.
bool exists(const std::string& name);
// The path leads to something, links followed.
bool leads_somewhere(const std::string& path);

// The characters of a row of the screen grid (1-based), the screen's width,
// as headless_row_text has them.
std::string row_text(int row);
// The message row up to the status line's memory figure, trailing blanks
// trimmed.
std::string message_row_text();
// The message waiting to be shown, or "".
std::string posted();
// The characters of a result's row (1-based) shown in reverse video.
std::string reversed(const ScenarioResult& r, int row);
// Some cell of the window (rows 1 to 24) is in reverse video.
bool window_has_reverse_video(const ScenarioResult& r);

// Leaves exactly `bytes` counted bytes free in the pool.
void leave_free(uint32_t bytes);
