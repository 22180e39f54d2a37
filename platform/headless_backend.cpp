// The headless back end: the grid is kept for inspection only and key bytes
// come from a script queued by the test.
#include "platform/headless_backend.h"

#include <deque>

#include "platform/device.h"

namespace {

struct HeadlessState {
    bool installed = false;
    int columns = 80;
    bool colour = false;
    int bells = 0;
    int exhausted = 0;
    std::deque<uint8_t> script;
};

HeadlessState headless;

void headless_detect(uint16_t* columns, bool* colour) {
    *columns = uint16_t(headless.columns);
    *colour = headless.colour;
}

// Hands the whole remaining script to the device: from the program's point
// of view every scripted key has been typed ahead.
void headless_wait_input(int timeout_ms) {
    if (headless.script.empty()) {
        if (timeout_ms < 0) {
            ++headless.exhausted;
            throw HeadlessInputExhausted{};
        }
        return;
    }
    while (!headless.script.empty()) {
        device_push_key_byte(headless.script.front());
        headless.script.pop_front();
    }
}

void headless_bell() { ++headless.bells; }

}  // namespace

void headless_install(int columns, bool colour) {
    headless.installed = true;
    headless.columns = columns == 40 ? 40 : 80;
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

void headless_queue_bytes(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) headless.script.push_back(b);
}

void headless_queue_keys(const std::vector<int>& key_codes) {
    for (int code : key_codes) {
        if (code >= 0x80) {
            headless.script.push_back(0x00);
            headless.script.push_back(uint8_t(code & 0x7F));
        } else {
            headless.script.push_back(uint8_t(code));
        }
    }
}

int headless_bell_count() { return headless.bells; }

int headless_exhausted_count() { return headless.exhausted; }

int headless_script_bytes() { return int(headless.script.size()); }

bool headless_installed() { return headless.installed && device_backend.wait_input == headless_wait_input; }

std::string headless_row_text(int row) {
    std::string text;
    if (row < 1 || row > screen_rows) return text;
    int w = screen_device.columns;
    if (w < 1 || w > max_screen_columns) w = max_screen_columns;
    for (int c = 0; c < w; ++c) text.push_back(char(grid_cells[row - 1][c] & 0xFF));
    return text;
}

uint8_t headless_attribute(int row, int column) {
    if (row < 1 || row > screen_rows || column < 1 || column > max_screen_columns) return 0;
    return uint8_t(grid_cells[row - 1][column - 1] >> 8);
}
