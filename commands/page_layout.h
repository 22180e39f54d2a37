// The PAGE menu: page layout settings.
#pragma once

void page_menu();
