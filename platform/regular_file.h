// Files the program reads or writes in place must be regular files: a pipe
// or a device found under the name would keep it waiting for data forever,
// or take what was meant for a file.
#pragma once

// For a descriptor opened with O_NONBLOCK (so that opening a pipe or a
// device does not wait): the same descriptor, blocking again, when it is a
// regular file; otherwise it is closed and -1 returned. -1 stays -1.
int keep_regular_file(int fd);
