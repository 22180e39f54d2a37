#include "text/repeat_count.h"

uint16_t repeat_count = 1;
