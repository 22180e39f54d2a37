// Opening the program's own files: first under the plain name, then in each
// directory of PATH (':'-separated, joined with '/').
#pragma once
#include <cstddef>

// flags are open(2) flags (O_RDONLY, or O_WRONLY for the setup save); the
// file is never created or truncated here. The buffer receives the path
// tried last. Returns a file descriptor or -1.
int find_on_path(const char* name, int flags, char* buffer, size_t buffer_size);
int open_on_path(const char* name, int flags);
