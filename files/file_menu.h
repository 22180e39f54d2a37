// The FILE menu, file-name prompts and Quit.
#pragma once

struct TextStream;

void file_menu();
void quit_command();
char* ask_file_name(char* name);
TextStream* open_named_file(char* name, const char* mode);
