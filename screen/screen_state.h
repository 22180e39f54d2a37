// The screen layer's state as a whole: the message line and the window's
// drawing.
#pragma once

// Every record of the layer back to its value when the process starts.
void reset_screen_state();
