// The hooks through which the lower layers reach the ones above them:
// start-up fills in every one, each with the function of the layer it
// stands for. A hook left out would leave its default, which does nothing:
// the program would run on without drawing a row, posting a message or
// printing in the background.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "commands/menu.h"
#include "files/background_print.h"
#include "files/unsaved_work.h"
#include "platform/key_input.h"
#include "platform/program_exit.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "tests/support/scenario.h"
#include "text/line_store.h"
#include "text/view.h"

// A new hook must be filled in by start-up and checked here.
static_assert(sizeof(KeyInputHooks) == 2 * sizeof(void (*)()));
static_assert(sizeof(ViewHooks) == 13 * sizeof(void (*)()));
static_assert(sizeof(LineStoreHooks) == 1 * sizeof(void (*)()));
static_assert(sizeof(MenuHooks) == 1 * sizeof(void (*)()));

TEST(LayerHooks, StartUpFillsEveryHookWithItsLayersFunction)
{
    scenario_start();

    EXPECT_EQ(key_input_hooks.while_idle, &print_while_idle);
    EXPECT_EQ(key_input_hooks.post_message, &post_message);

    EXPECT_EQ(view_hooks.draw_line, &draw_line);
    EXPECT_EQ(view_hooks.redraw_from, &redraw_from);
    EXPECT_EQ(view_hooks.redraw_page_ends, &redraw_page_ends);
    EXPECT_EQ(view_hooks.ensure_cursor_visible, &ensure_cursor_visible);
    EXPECT_EQ(view_hooks.scroll_window_up, &scroll_window_up);
    EXPECT_EQ(view_hooks.scroll_window_down, &scroll_window_down);
    EXPECT_EQ(view_hooks.open_window_row, &open_window_row);
    EXPECT_EQ(view_hooks.close_window_row, &close_window_row);
    EXPECT_EQ(view_hooks.set_output_position, &set_output_position);
    EXPECT_EQ(view_hooks.put_char, &put_char);
    EXPECT_EQ(view_hooks.put_glyph, &put_glyph);
    EXPECT_EQ(view_hooks.post_message, &post_message);
    EXPECT_EQ(view_hooks.restore_message_line, &restore_message_line);

    EXPECT_EQ(line_store_hooks.print_job_running, &print_job_running);

    EXPECT_EQ(menu_hooks.run_command, &run_command);

    EXPECT_EQ(program_hangup_hook, &keep_unsaved_work);
}
