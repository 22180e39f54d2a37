#include "spell/spell_arguments.h"

#include <cstring>

bool is_usable_mark(unsigned char byte)
{
    if (byte == 0 || byte >= 0x80)
        return false;
    if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'))
        return false;
    switch (byte) {
    case '\'':
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case '\\':
    case '<':
    case '>':
    case '{':
    case '}':
    case 0x1A: return false;
    default: return true;
    }
}

bool parse_spell_arguments(int argc, const char* const* argv, SpellArguments& arguments, std::string& error)
{
    if (argc < 3 || argc > 4) {
        error = "expected a -w option and one or two file names";
        return false;
    }
    const char* option = argv[1];
    if (std::strncmp(option, "-w", 2) != 0 || std::strlen(option) != 3) {
        error = "the first argument must be -w followed by the mark character";
        return false;
    }
    unsigned char mark = static_cast<unsigned char>(option[2]);
    if (!is_usable_mark(mark)) {
        error = "the mark character after -w cannot be told apart from text";
        return false;
    }
    if (argv[2][0] == '\0' || (argc == 4 && argv[3][0] == '\0')) {
        error = "a file name is empty";
        return false;
    }
    arguments.mark = mark;
    arguments.document_name = argv[2];
    arguments.return_name = argc == 4 ? argv[3] : argv[2];
    return true;
}
