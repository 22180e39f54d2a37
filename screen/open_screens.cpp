// The stack of open screens and the drawing of the whole screen again.
#include "screen/open_screens.h"

#include "platform/device.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "text/view.h"

OpenScreens open_screens = {nullptr};

void reset_open_screens()
{
    open_screens = {nullptr};
}

OpenScreen::OpenScreen(void (*draw_again)(void* state), void* shown_state)
    : draw(draw_again), state(shown_state), below(open_screens.top)
{
    open_screens.top = this;
}

OpenScreen::~OpenScreen()
{
    // Screens close in the reverse order of their opening; one that is not
    // on top (the stack was reset meanwhile) leaves the stack alone.
    if (open_screens.top == this)
        open_screens.top = below;
}

namespace {

// The first opened first: each draws over what lies below it.
void draw_from_bottom(OpenScreen* screen)
{
    if (screen == nullptr)
        return;
    draw_from_bottom(screen->below);
    screen->draw(screen->state);
}

}  // namespace

void redraw_whole_screen()
{
    window_rows = window_rows_of_screen();
    const int highest_first_column = 256 - screen_width();
    if (first_column > highest_first_column)
        first_column = highest_first_column;
    redraw_window_whole();
    redraw_shown_message();
    draw_from_bottom(open_screens.top);
    if (open_screens.top == nullptr)
        set_output_position(cursor_screen_row() > 0 ? cursor_screen_row() : 1, cursor_screen_column());
}
