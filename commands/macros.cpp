// Keystroke macros: starting a recording, the function-key handler that
// ends a recording or starts playback, and the macro pool of the settings
// record with its removal and compaction.
//
// The pool's bytes may come from a file (QL.OVL or a document's trailer),
// so nothing here trusts them: strings are measured only up to the end of
// the pool and start indexes outside it are never followed.
#include "commands/macros.h"

#include <cstring>

#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "text/repeat_count.h"

namespace {

constexpr int pool_size = sizeof setup.macro_pool;  // 255
constexpr int slot_count = 20;

// The end U of the used area: index 1, then step over strings until an
// empty one. A pool with no empty string left is full (U = pool_size).
int used_end()
{
    int i = 1;
    while (i < pool_size && setup.macro_pool[i] != 0)
        i += macro_length(i) + 1;
    return i < pool_size ? i : pool_size;
}

// Takes the slot's macro out of the pool and closes the gap.
void remove_macro(int slot)
{
    int o = macro_start(slot);
    if (o == 0) {
        setup.macro_starts[slot] = 0;
        return;
    }
    int e = o + macro_length(o) + 1;
    if (e > pool_size)
        e = pool_size;  // a string that ran to the end of the pool
    int gap = e - o;
    std::memmove(setup.macro_pool + o, setup.macro_pool + e, static_cast<size_t>(pool_size - e));
    for (int s = 0; s < slot_count; s++) {
        unsigned start = setup.macro_starts[s];
        if (start >= static_cast<unsigned>(pool_size))
            continue;  // outside the pool: never used, left as stored
        if (start >= static_cast<unsigned>(e))
            setup.macro_starts[s] = static_cast<uint16_t>(start - gap);
        else if (start >= static_cast<unsigned>(o))
            setup.macro_starts[s] = 0;  // pointed into the removed string
    }
    setup.macro_starts[slot] = 0;
    std::memset(setup.macro_pool + pool_size - gap, 0, static_cast<size_t>(gap));
}

}  // namespace

int macro_start(int slot)
{
    if (slot < 0 || slot >= slot_count)
        return 0;
    unsigned start = setup.macro_starts[slot];
    return start < static_cast<unsigned>(pool_size) ? static_cast<int>(start) : 0;
}

int macro_length(int start)
{
    if (start <= 0 || start >= pool_size)
        return 0;
    const void* end = std::memchr(setup.macro_pool + start, 0, static_cast<size_t>(pool_size - start));
    if (end == nullptr)
        return pool_size - start;
    return static_cast<int>(static_cast<const uint8_t*>(end) - (setup.macro_pool + start));
}

void start_recording()
{
    show_text_and_status("Recording keystrokes. Type function key (shifted or not) to end macro.");
    macro_state = MacroState::recording;
    std::memset(record_buffer, 0, sizeof record_buffer);
    macro_position = 0;
}

void macro_key()
{
    if (macro_state == MacroState::playing) {
        put_char(0x07);  // a macro cannot start another macro
        return;
    }
    int k = last_key;
    int slot;
    if (k >= key::f1 && k <= key::f1 + 9)
        slot = k - key::f1;
    else if (k >= key::shift_f1 && k <= key::shift_f1 + 9)
        slot = k - key::shift_f1 + 10;
    else
        return;  // not a macro key
    macro_slot = static_cast<uint16_t>(slot);
    if (macro_state == MacroState::recording) {
        assign_macro();
        return;
    }
    int start = macro_start(slot);
    if (start != 0) {
        macro_position = static_cast<uint16_t>(start);
        play_count = repeat_count > 0 ? repeat_count : 1;
        macro_state = MacroState::playing;
    } else {
        post_message("No macro recorded for this key.");
    }
    restore_message_line();
}

void assign_macro()
{
    macro_state = MacroState::idle;
    int slot = macro_slot < slot_count ? macro_slot : 0;
    // The function key that ended the recording is its last key; the
    // terminating 0 takes its place.
    int q = macro_position;
    if (q > static_cast<int>(sizeof record_buffer))
        q = sizeof record_buffer;
    if (q == 0)
        q = 1;  // nothing recorded at all: an empty macro
    record_buffer[q - 1] = 0;

    remove_macro(slot);

    if (q == 1) {
        show_text("F%u cleared");
        print_arg(static_cast<unsigned>(slot + 1));
        return;
    }
    int u = used_end();
    if (pool_size - u < q) {
        post_message("Not enough room in macro table.");
        return;
    }
    std::memcpy(setup.macro_pool + u, record_buffer, static_cast<size_t>(q));
    setup.macro_starts[slot] = static_cast<uint16_t>(u);
    show_text("Macro assigned to F%u");
    print_arg(static_cast<unsigned>(slot + 1));
}
