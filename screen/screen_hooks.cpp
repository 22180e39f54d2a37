/*
 * Stores the screen layer's functions in the hook records of key input, device and view, so that
 * calls made there reach this layer; nothing is drawn yet.
 */
#include "screen/screen_hooks.h"

#include "platform/device.h"
#include "platform/key_input.h"
#include "screen/message_line.h"
#include "screen/open_screens.h"
#include "screen/text_window.h"
#include "text/view.h"

void install_screen_hooks()
{
    key_input_hooks.post_message = post_message;
    device_hooks.size_changed = redraw_whole_screen;
    // Assigns the whole record: a hook not named here goes back to its default. Names must keep
    // their declaration order.
    view_hooks = {
        .draw_line = draw_line,
        .redraw_from = redraw_from,
        .redraw_page_ends = redraw_page_ends,
        .ensure_cursor_visible = ensure_cursor_visible,
        .scroll_window_up = scroll_window_up,
        .scroll_window_down = scroll_window_down,
        .open_window_row = open_window_row,
        .close_window_row = close_window_row,
        .set_output_position = set_output_position,
        .put_char = put_char,
        .put_glyph = put_glyph,
        .post_message = post_message,
        .restore_message_line = restore_message_line,
    };
}
