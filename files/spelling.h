// The hand-off to the spelling checker and the correction mode.
#pragma once

void check_spelling();
void correct_spelling(const char* mark);
