// The SETUP menu.
#pragma once

void setup_menu();
