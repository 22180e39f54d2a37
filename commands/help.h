// Help pages from QL.OVL and the macro listing.
#pragma once

void show_help(int page);
void list_macros();
