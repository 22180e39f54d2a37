/*
 * Runs two modules' own resets; the open-screen stack has a separate one.
 */
#include "screen/screen_state.h"

#include "screen/message_line.h"
#include "screen/text_window.h"

void reset_screen_state()
{
    reset_message_line_state();
    reset_text_window_state();
}
