// The screen's side of the hooks through which the layers below it reach
// the window and the message line: key input posts its messages, the text
// layer brings rows up to date as it edits, and the device has the whole
// screen drawn again when it takes a new size. Start-up calls this
// before anything runs; a test that drives a lower layer and looks at the
// screen calls it too.
#pragma once

void install_screen_hooks();
