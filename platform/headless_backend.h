// The headless back end: a screen nobody sees and key bytes from a script.
// Used by tests and fuzzers. When the script runs out while the program
// waits for a key, HeadlessInputExhausted is thrown so a test can stop the
// program and look at the screen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HeadlessInputExhausted {};

// Installs the headless back end with the given width, colour and height
// (1 to 255 each; most tests keep the 25 rows of the default).
void headless_install(int columns, bool colour, int rows = 25);
// The screen takes a new size while the program waits for a key: the size
// change is queued after the keys queued so far, and the keys queued after
// it reach the program only once it has followed the change.
void headless_queue_resize(int columns, int rows);
// Queues DOS key bytes (characters, or 0x00 + scan code pairs).
void headless_queue_bytes(const std::vector<uint8_t>& bytes);
// Queues key codes as next_key returns them: codes 0x80 and above are sent
// as 0x00 followed by (code & 0x7F).
void headless_queue_keys(const std::vector<int>& key_codes);
// Bells sounded so far.
int headless_bell_count();
// Number of times the program waited with an empty script (stops the run).
int headless_exhausted_count();
// Script bytes not yet handed to the device.
int headless_script_bytes();
// True while the headless back end is the installed one.
bool headless_installed();
// Text of row r (1-based), characters only, trailing blanks kept: a byte
// for each code page 437 glyph, UTF-8 for a character beyond ASCII
// (append_cell_text).
std::string headless_row_text(int row);
// Attribute of row r, column c (1-based).
uint8_t headless_attribute(int row, int column);
