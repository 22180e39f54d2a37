// The display questions: monochrome or colour, and the five colours.
#pragma once

// Name string of the colour typed as 1-16 ("  Black\t" ... "  White\t");
// any other number gets a name that says it is unknown.
const char* colour_name(int typed);

// Reads a colour 1-16 from the chart, asking again until one is given;
// returns the colour number 0-15.
int ask_colour();

// Sets `colour_display` and, for a colour display, lets the user change
// the five colours of `config_block`.
void configure_display();
