#include "text/document_name.h"

#include <cstring>

DocumentNameState document_name_state;

void reset_document_name()
{
    document_name_state = DocumentNameState{};
}

int apply_extension(char* name, const char* extension, int replace)
{
    size_t end = std::strlen(name);
    if (end > 0 && name[end - 1] == ':')
        return 0;
    size_t start = end;
    for (size_t i = end; i-- > 0;) {
        char c = name[i];
        if (c == '/')
            break;
        if (c == ':') {
            if (replace)
                return 0;
            break;
        }
        if (c == '.') {
            if (!replace)
                return 1;
            start = i;
            break;
        }
    }
    // A name with its extension cut would name another file: one that
    // would not fit its buffer stays as it is.
    size_t length = std::strlen(extension);
    if (start + 1 + length > static_cast<size_t>(file_name_size) - 1)
        return 0;
    name[start] = '.';
    std::memcpy(name + start + 1, extension, length);
    name[start + 1 + length] = 0;
    return 1;
}

int apply_default_extension(char* name)
{
    // The settings may come from a file: the extension need not be
    // terminated inside its field.
    char extension[sizeof setup.default_extension];
    std::memcpy(extension, setup.default_extension, sizeof extension);
    extension[sizeof extension - 1] = 0;
    return apply_extension(name, extension, 0);
}
