// Help pages from QL.OVL and the macro listing.
#pragma once

void show_help(int page);
// Lists the macros from listing row first_row (0-based) on, as many rows
// as the window has; true when rows follow the part shown.
bool list_macros(int first_row = 0);
