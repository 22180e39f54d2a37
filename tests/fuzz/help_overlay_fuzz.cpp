// QL.OVL loading and the help viewer, on any overlay file.
//
// Input: one byte of options, one byte giving the page asked for, one byte
// giving how many key codes follow (at most 31), the key codes typed at
// the HELP menu, then the QL.OVL image.
//   options bit 0   40-column screen      bit 1   colour
//
// Start-up loads the image (its settings record and page table, whatever
// they hold; a file too short for its tables ends the program as it
// should); then the help viewer shows the page and runs its menu on the
// keys, Esc ending it when they run out. The window is drawn with the
// image's settings afterwards.
#include <cstdint>
#include <vector>

#include "app/main_loop.h"
#include "commands/help.h"
#include "platform/device.h"
#include "platform/headless_backend.h"
#include "platform/program_exit.h"
#include "screen/text_window.h"
#include "tests/fuzz/fuzz_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t options = data[0];
    const int page = data[1];
    size_t key_count = data[2] & 31;
    data += 3;
    size -= 3;
    if (key_count > size)
        key_count = size;
    std::vector<int> keys;
    for (size_t i = 0; i < key_count; i++)
        keys.push_back(data[i] == 0 ? 0x80 : data[i]);
    data += key_count;
    size -= key_count;

    fuzz_enter_scratch();
    fuzz_write_file("QL.OVL", data, size);
    fuzz_reset_program(options & 1 ? 40 : 80, options & 2, 0);
    try {
        startup_prepare();
    } catch (const ProgramExit&) {
        // "Bad overlay file": the program ends before the document exists.
        fuzz_leave_scratch();
        return 0;
    }
    fuzz_require(fuzz_line_store_consistent(), "start-up leaves a consistent line store");

    // Every help menu ends with Esc; more than one, in case a key left a
    // prompt waiting.
    for (int i = 0; i < 4; i++)
        keys.push_back(0x1B);
    headless_queue_keys(keys);
    bool exhausted = false;
    try {
        show_help(page < 64 ? page : page - 128);
    } catch (const HeadlessInputExhausted&) {
        exhausted = true;
    }
    fuzz_require(!exhausted, "the help viewer ends on Esc");
    fuzz_require(fuzz_line_store_consistent(), "the help viewer leaves a consistent line store");
    fuzz_require(cursor_row >= 0 && cursor_row < screen_height() && cursor_col >= 0 &&
                     cursor_col < screen_device.columns,
                 "the cursor stays on the screen");
    update_screen();
    fuzz_require(fuzz_line_store_consistent(), "drawing leaves a consistent line store");
    fuzz_leave_scratch();
    return 0;
}
