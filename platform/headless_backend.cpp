// The headless back end: the grid is kept for inspection only and key bytes
// come from a script queued by the test.
#include "platform/headless_backend.h"

#include "platform/key_input.h"
#include "platform/unicode.h"

#include <deque>

#include "platform/device.h"

namespace {

// One entry of the script: a key byte, or a new screen size.
struct ScriptEntry {
    uint8_t byte;
    bool resize;
    int columns;
    int rows;
};

struct HeadlessState {
    bool installed = false;
    int columns = 80;
    int rows = 25;
    bool colour = false;
    int bells = 0;
    int exhausted = 0;
    std::deque<ScriptEntry> script;
};

HeadlessState headless;

void headless_detect(uint16_t* columns, uint16_t* rows, bool* colour)
{
    *columns = uint16_t(headless.columns);
    *rows = uint16_t(headless.rows);
    *colour = headless.colour;
}

// Hands the remaining script to the device up to its next size change:
// from the program's point of view every scripted key before it has been
// typed ahead. The size change itself comes when the program has read
// those keys and waits for the next one (a look that does not wait never
// sees it), so that a script's resize always meets the program at the
// same point.
void headless_wait_input(int timeout_ms)
{
    if (headless.script.empty()) {
        if (timeout_ms < 0) {
            ++headless.exhausted;
            throw HeadlessInputExhausted{};
        }
        return;
    }
    if (headless.script.front().resize) {
        if (timeout_ms >= 0)
            return;
        const ScriptEntry e = headless.script.front();
        headless.script.pop_front();
        headless.columns = e.columns;
        headless.rows = e.rows;
        device_note_size(e.columns, e.rows);
        return;
    }
    while (!headless.script.empty() && !headless.script.front().resize) {
        device_push_key_byte(headless.script.front().byte);
        headless.script.pop_front();
    }
}

void headless_bell()
{
    ++headless.bells;
}

}  // namespace

void headless_install(int columns, bool colour, int rows)
{
    headless.installed = true;
    headless.columns = columns;
    headless.rows = rows;
    headless.colour = colour;
    headless.bells = 0;
    headless.exhausted = 0;
    headless.script.clear();
    device_backend.detect = headless_detect;
    device_backend.wait_input = headless_wait_input;
    device_backend.bell = headless_bell;

    screen_device.attribute = attr_normal;
    screen_device.reversed = false;
    screen_device.saved_intensity = 0;
    device_discard_keys();
    detect_display();
    device_reset_grid();
}

namespace {

void queue_byte(uint8_t b)
{
    headless.script.push_back(ScriptEntry{b, false, 0, 0});
}

}  // namespace

void headless_queue_bytes(const std::vector<uint8_t>& bytes)
{
    for (uint8_t b : bytes)
        queue_byte(b);
}

void headless_queue_keys(const std::vector<int>& key_codes)
{
    for (int code : key_codes) {
        if (code >= char_key_offset + 0x80) {
            // A character beyond ASCII comes as its UTF-8 bytes, as the
            // terminal's key decoder gives it.
            uint8_t bytes[utf8_max_length];
            const int n = utf8_encode(key_code_point(code), bytes);
            for (int i = 0; i < n; i++)
                queue_byte(bytes[i]);
        } else if (code >= 0x80) {
            queue_byte(0x00);
            queue_byte(uint8_t(code & 0x7F));
        } else {
            queue_byte(uint8_t(code));
        }
    }
}

void headless_queue_resize(int columns, int rows)
{
    headless.script.push_back(ScriptEntry{0, true, columns, rows});
}

int headless_bell_count()
{
    return headless.bells;
}

int headless_exhausted_count()
{
    return headless.exhausted;
}

int headless_script_bytes()
{
    int n = 0;
    for (const ScriptEntry& e : headless.script)
        n += e.resize ? 0 : 1;
    return n;
}

bool headless_installed()
{
    return headless.installed && device_backend.wait_input == headless_wait_input;
}

std::string headless_row_text(int row)
{
    std::string text;
    if (row < 1 || row > screen_height())
        return text;
    const int w = screen_width();
    for (int c = 0; c < w; ++c)
        append_cell_text(&text, grid_cells[row - 1][c]);
    return text;
}

uint8_t headless_attribute(int row, int column)
{
    if (row < 1 || row > screen_height() || column < 1 || column > max_screen_columns)
        return 0;
    return cell_attribute(grid_cells[row - 1][column - 1]);
}
