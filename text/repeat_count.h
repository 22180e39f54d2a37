// The repeat count: how many times the command being run is to act, typed
// as digits inside a menu (ask_repeat_count). Movement, Cut, Dup, Paste and
// many menu commands take it; the screen update after every command puts
// it back to 1. It lives in the text layer, the lowest that reads it.
#pragma once
#include <cstdint>

extern uint16_t repeat_count;
