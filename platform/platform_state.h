// The platform layer's state as a whole: the device, key input and the
// macro recorder, the settings in force, the program's folder and what
// program_exit works with.
#pragma once

// Every record of the layer back to its value when the process starts, and
// its hooks to their defaults. The back end stays installed: the device's
// back-end functions and the hooks a back end sets (program_exit_hook,
// program_resume_hook) are its own and left as they are.
void reset_platform_state();
