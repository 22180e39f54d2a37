// The repeat count: how many times the command being run is to act, typed
// as digits inside a menu (ask_repeat_count). Movement, Cut, Dup, Paste and
// many menu commands take it; the screen update after every command puts
// it back to 1. It lives in the text layer, the lowest that reads it.
#pragma once
#include <cstdint>

struct RepeatCountState {
    uint16_t repeat_count = 1;

    bool operator==(const RepeatCountState&) const = default;
};

extern RepeatCountState repeat_count_state;
void reset_repeat_count();

inline uint16_t& repeat_count = repeat_count_state.repeat_count;
