// A document file as the word processor writes it: the text, then the
// end mark 0x1A, then (optionally) the 610-byte settings record.
#pragma once

#include <cstddef>
#include <string_view>

constexpr unsigned char end_of_text_mark = 0x1A;
constexpr std::size_t settings_record_size = 610;

struct DocumentParts {
    std::string_view text;  // everything before the first 0x1A
    std::string_view tail;  // the 0x1A and everything after it (empty when there is none)
};

DocumentParts split_document(std::string_view bytes);

// True when the tail ends with a settings record that says a spelling
// hand-off is under way, so that the word processor, given the marked file,
// goes into its correction mode. The record must lie wholly behind the end
// mark, so that the marks added to the text cannot move it.
bool has_hand_off_trailer(std::string_view tail);
