// The files layer's state as a whole: the print job and its devices, the
// open streams, page numbering, the file menu's names, what reading
// documents remembers and where unsaved work went.
#pragma once

// Every record of the layer back to its value when the process starts. A
// print job or stream left open is closed without finishing, so that no
// pool block and no file descriptor outlives the reset.
void reset_files_state();
