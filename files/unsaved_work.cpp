#include "files/unsaved_work.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/device_names.h"
#include "files/document_file.h"
#include "files/text_stream.h"
#include "platform/program_exit.h"
#include "text/document_name.h"
#include "text/line_store.h"

namespace {

constexpr const char* unnamed_save_name = "QUILLET.SAV";
constexpr const char* save_extension = "SAV";
// NAME.SAV, then NAME1.SAV ... NAME999.SAV.
constexpr int numbered_names = 1000;
// The last place tried: a folder of the user's own, made for the purpose
// (mkdtemp makes it readable by nobody else).
constexpr const char* private_folder_template = "/tmp/quillet-XXXXXX";
// The document's folder, the working folder, $HOME.
constexpr int named_place_count = 3;

// Where save_unsaved_work put the work: the path it gives back lives here,
// since the caller may be a fault handler with no heap to hold it.
struct UnsavedWorkState {
    char saved_path[PATH_MAX] = {};
};
UnsavedWorkState unsaved_work_state;

char (&saved_path)[PATH_MAX] = unsaved_work_state.saved_path;

// folder/leaf into out; a leaf in the working folder stays relative, as the
// user named it. False when it does not fit.
bool join(char* out, const char* folder, const char* leaf)
{
    int n;
    if (std::strcmp(folder, ".") == 0)
        n = std::snprintf(out, PATH_MAX, "%s", leaf);
    else if (folder[std::strlen(folder) - 1] == '/')
        n = std::snprintf(out, PATH_MAX, "%s%s", folder, leaf);
    else
        n = std::snprintf(out, PATH_MAX, "%s/%s", folder, leaf);
    return n >= 0 && n < PATH_MAX;
}

bool document_is_named()
{
    return document_name[0] != 0 && !is_device_name(document_name);
}

// The file name to save under: the document's own name with the extension
// SAV, or QUILLET.SAV.
void save_name(char* name)
{
    std::strcpy(name, unnamed_save_name);
    if (!document_is_named())
        return;
    const char* slash = std::strrchr(document_name, '/');
    const char* base = slash ? slash + 1 : document_name;
    size_t length = std::strlen(base);
    if (length == 0 || length >= size_t(file_name_size))
        return;
    char candidate[file_name_size];
    std::memcpy(candidate, base, length + 1);
    if (!apply_extension(candidate, save_extension, 1))
        return;
    // A name so long that the extension was cut would be no .SAV file.
    const char* dot = std::strrchr(candidate, '.');
    if (dot == nullptr || std::strcmp(dot + 1, save_extension) != 0)
        return;
    std::strcpy(name, candidate);
}

// The folder the document lives in ("." for a bare name).
bool document_folder(char* folder)
{
    if (!document_is_named())
        return false;
    const char* slash = std::strrchr(document_name, '/');
    if (slash == nullptr) {
        std::strcpy(folder, ".");
        return true;
    }
    size_t length = slash == document_name ? 1 : size_t(slash - document_name);
    if (length >= PATH_MAX)
        return false;
    std::memcpy(folder, document_name, length);
    folder[length] = 0;
    return true;
}

// The name the save takes in a folder: NAME.SAV for n 0, else NAMEn.SAV.
bool numbered_path(char* out, const char* folder, const char* name, int n)
{
    if (n == 0)
        return join(out, folder, name);
    const char* dot = std::strrchr(name, '.');
    size_t stem = dot ? size_t(dot - name) : std::strlen(name);
    char leaf[file_name_size + 16];
    std::snprintf(leaf, sizeof leaf, "%.*s%d%s", int(stem), name, n, dot ? dot : "");
    return join(out, folder, leaf);
}

// Gives the finished temporary file the first free name, never replacing
// a file. 0, or the errno of the failure.
int publish(const char* temp, const char* folder, const char* name)
{
    for (int n = 0; n < numbered_names; n++) {
        char candidate[PATH_MAX];
        if (!numbered_path(candidate, folder, name, n))
            return ENAMETOOLONG;
        int r = renameat2(AT_FDCWD, temp, AT_FDCWD, candidate, RENAME_NOREPLACE);
        if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without that kind of rename: a second name
            // never replaces a file either.
            r = link(temp, candidate);
            if (r == 0)
                unlink(temp);
        }
        if (r == 0) {
            std::strcpy(saved_path, candidate);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// Writes the document to a temporary file in folder and, once it is all
// on the disk, gives it its name. 0, or the errno of the failure; nothing
// is left behind then.
int save_in(const char* folder, const char* name)
{
    char temp_leaf[file_name_size + 16];
    std::snprintf(temp_leaf, sizeof temp_leaf, ".%s-XXXXXX", name);
    char temp[PATH_MAX];
    if (!join(temp, folder, temp_leaf))
        return ENAMETOOLONG;
    int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0)
        return errno;
    // Closing the stream closes fd: this one stays open for the fsync.
    int kept = dup(fd);
    TextStream* stream = kept < 0 ? nullptr : stream_attach(fd, stream_write);
    if (stream == nullptr) {
        int error = errno != 0 ? errno : EMFILE;
        close(fd);
        if (kept >= 0)
            close(kept);
        unlink(temp);
        return error;
    }
    errno = 0;
    int error = 0;
    if (!write_document(stream))
        error = errno != 0 ? errno : EIO;
    else if (fsync(kept) != 0)
        error = errno;
    close(kept);
    if (error == 0)
        error = publish(temp, folder, name);
    if (error != 0)
        unlink(temp);
    return error;
}

bool same_folder(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool has_unsaved_work()
{
    return document_modified || buffer_dirty != 0;
}

const char* save_unsaved_work()
{
    if (!has_unsaved_work())
        return nullptr;
    char name[file_name_size];
    save_name(name);

    char folders[named_place_count][PATH_MAX];
    int count = 0;
    if (document_folder(folders[count]))
        count++;
    std::strcpy(folders[count++], ".");
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0 && std::strlen(home) < PATH_MAX)
        std::strcpy(folders[count++], home);

    struct stat tried[named_place_count];
    int tried_count = 0;
    int error = ENOENT;
    for (int i = 0; i < count; i++) {
        struct stat st;
        bool known = stat(folders[i], &st) == 0;
        bool again = false;
        for (int t = 0; known && t < tried_count; t++)
            again = again || same_folder(st, tried[t]);
        if (again)
            continue;
        if (known)
            tried[tried_count++] = st;
        error = save_in(folders[i], name);
        if (error == 0)
            return saved_path;
    }

    char private_folder[PATH_MAX];
    std::strcpy(private_folder, private_folder_template);
    if (mkdtemp(private_folder) == nullptr) {
        errno = error;
        return nullptr;
    }
    error = save_in(private_folder, name);
    if (error == 0)
        return saved_path;
    rmdir(private_folder);
    errno = error;
    return nullptr;
}

void keep_unsaved_work()
{
    if (!has_unsaved_work())
        return;
    const char* where = save_unsaved_work();
    if (where != nullptr) {
        std::snprintf(exit_message, sizeof exit_message, "Unsaved work written to %s\n", where);
    } else {
        // The description without translation: this may run in a fault
        // handler, where looking up a translation is not safe.
        const char* why = strerrordesc_np(errno);
        std::snprintf(exit_message, sizeof exit_message, "Unsaved work could not be written: %s\n",
                      why ? why : "unknown error");
    }
}

void reset_unsaved_work_state()
{
    unsaved_work_state = UnsavedWorkState{};
}
