// The APPEAR menu and paragraph formatting: Center, Fill, Justify, Quote, Wrap.
#pragma once

void appear_menu();
void center_lines();
void format_paragraphs(int justify);
void quote_key();
void toggle_wrap();
