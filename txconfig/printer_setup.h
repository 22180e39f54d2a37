// The printer questions: line width and the two control strings.
#pragma once

// Lets the user change `printer_width`, `printer_init` and
// `printer_deinit` of `config_block`.
void configure_printer();
