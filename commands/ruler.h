// The RULER menu: margin and tab stops (the ruler line that shows them is
// drawn with the message line, screen/message_line.h).
#pragma once

void ruler_menu();
void set_margin();
void toggle_ruler();
void set_or_clear_tab();
