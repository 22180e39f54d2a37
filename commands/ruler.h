// The RULER menu, margin and tab stops, and the ruler line.
#pragma once

void ruler_menu();
void draw_ruler();
void set_margin();
void toggle_ruler();
void set_or_clear_tab();
