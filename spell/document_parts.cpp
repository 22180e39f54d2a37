/*
 * Cuts a document at its first end mark and checks the settings record that closes the tail, using
 * views that are valid only while the caller's bytes are.
 */
#include "spell/document_parts.h"

#include <cstring>

namespace {

constexpr char settings_signature[] = "QL1.04";  // followed by a NUL in the record
constexpr std::size_t spelling_state_offset = 53;

}  // namespace

DocumentParts split_document(std::string_view bytes)
{
    std::size_t end = bytes.find(static_cast<char>(end_of_text_mark));
    if (end == std::string_view::npos)
        return {bytes, {}};
    return {bytes.substr(0, end), bytes.substr(end)};
}

bool has_hand_off_trailer(std::string_view tail)
{
    if (tail.size() < 1 + settings_record_size)
        return false;
    std::string_view record = tail.substr(tail.size() - settings_record_size);
    // sizeof counts the NUL, so seven bytes must match.
    if (std::memcmp(record.data(), settings_signature, sizeof settings_signature) != 0)
        return false;
    // Low byte first: 0x02, 0x01 gives 0x0102.
    unsigned state = static_cast<unsigned char>(record[spelling_state_offset]) |
                     static_cast<unsigned char>(record[spelling_state_offset + 1]) << 8;
    return state != 0;
}
