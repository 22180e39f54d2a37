// What is open on the screen over the document window: the menus, prompts,
// help pages and other screens that wait for keys, each able to draw
// itself again. When the terminal takes a new size the whole screen is
// drawn again from them (redraw_whole_screen): the window with the message
// and status lines, then each open screen from the first opened to the
// last, so that the latest ends on top with the cursor where it wants it.
#pragma once

// One open screen: on the stack from its construction to its destruction,
// so that it is scoped to the code that waits for keys while it is shown
// (and leaves the stack on every way out). `draw` draws it again, complete,
// from its state.
struct OpenScreen {
    void (*draw)(void* state);
    void* state;
    OpenScreen* below;

    OpenScreen(void (*draw_again)(void* state), void* shown_state);
    ~OpenScreen();
    OpenScreen(const OpenScreen&) = delete;
    OpenScreen& operator=(const OpenScreen&) = delete;
};

struct OpenScreens {
    OpenScreen* top;  // the last opened; none while only the window is shown
};

extern OpenScreens open_screens;
void reset_open_screens();

// Draws the whole screen again at the size and in the layout the device
// has now: the window rows for the layout, the window from its top line
// with the cursor line kept in sight (whole, whatever keys are waiting),
// the message and status lines (or the ruler), a message still shown,
// then every open screen. The screen hooks' answer to a new size.
void redraw_whole_screen();
