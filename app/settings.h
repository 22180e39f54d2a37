// The settings record in memory, the document's typestyle, the help-page
// table, and the reading and writing of the record at the end of QL.OVL
// and of documents.
#pragma once
#include <cstdint>

#include "app/setup_record.h"

extern SetupRecord setup;
extern uint16_t document_typestyle;      // 0x0700 none, 0x0F00 Bold, 0x0100 Underline
extern uint16_t help_page_offsets[60];

void load_overlay();
// fd is an open file descriptor or -1; the file is closed in every case.
int load_settings_trailer(int fd);
int save_settings(const char* name, int32_t position);

// Safe readers of fields that come from outside (QL.OVL, document
// trailers): the stored bytes stay as they were; these give values that
// can be used without running outside a buffer.
int setting_right_margin();      // 0..254
int setting_line_spacing();      // 1..3
int setting_body_lines();        // 0..32767
// Number of tab stops before the first 0 (at most 24) that are in order.
int setting_tab_count();
