#include "files/unsaved_work.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/main_loop.h"
#include "files/document_file.h"
#include "files/text_stream.h"
#include "text/line_store.h"

namespace {

char saved_name[file_name_size];

// The name to save under: NAME.SAV beside the document, or QUILLET.SAV.
void base_name(char* name)
{
    std::memcpy(name, document_name, file_name_size);
    name[file_name_size - 1] = 0;
    if (name[0] == 0 || !apply_extension(name, "SAV", 1))
        std::strcpy(name, "QUILLET.SAV");
}

// NAME.SAV, then NAME1.SAV, NAME2.SAV ... opened only when it does not
// exist yet.
int create_new_file(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    size_t stem = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
    for (int n = 0; n < 1000; n++) {
        char candidate[file_name_size];
        if (n == 0) {
            std::strcpy(candidate, name);
        } else {
            char number[8];
            std::snprintf(number, sizeof number, "%d", n);
            size_t keep = stem;
            // Room for the number and ".SAV" within the name buffer.
            if (keep + std::strlen(number) + 4 > file_name_size - 1)
                keep = file_name_size - 1 - std::strlen(number) - 4;
            std::memcpy(candidate, name, keep);
            std::snprintf(candidate + keep, sizeof candidate - keep, "%s.SAV", number);
        }
        int fd = open(candidate, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            std::strcpy(saved_name, candidate);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

}  // namespace

const char* save_unsaved_work()
{
    if (!document_modified && buffer_dirty == 0)
        return nullptr;
    char name[file_name_size];
    base_name(name);
    int fd = create_new_file(name);
    if (fd < 0 && std::strcmp(name, "QUILLET.SAV") != 0) {
        // The document's folder cannot take it: the current folder can.
        std::strcpy(name, "QUILLET.SAV");
        fd = create_new_file(name);
    }
    if (fd < 0)
        return nullptr;
    TextStream* stream = stream_attach(fd, stream_write);
    if (stream == nullptr) {
        close(fd);
        unlink(saved_name);
        return nullptr;
    }
    return write_document(stream) ? saved_name : nullptr;
}
