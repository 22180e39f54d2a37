// Search, change and go to line.
#pragma once

void search_menu();
