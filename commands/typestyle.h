// The Typestyle command.
#pragma once

void typestyle_command();
void style_block(int set);
