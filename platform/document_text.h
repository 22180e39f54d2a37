// What the word processor and its spelling checker must agree on about a
// document's text, so that the two always see the same characters and the
// same words in the same file: how the text is to be read, and what a word
// is made of.
//
// The answer is for the whole text part (what comes before the first 0x1A
// end mark; the settings record after it is binary and no text), never a
// byte at a time: a file whose every byte of 0x80 and above belongs to a
// valid UTF-8 sequence is UTF-8, each sequence one character; any other
// byte of 0x80 and above makes it a legacy document, in which such a byte
// is a typestyled character of its low seven bits, as before characters
// beyond ASCII existed. A sequence cut by the end mark or the end of the
// file is no valid UTF-8. A text of ASCII alone reads the same either way,
// and is told apart only so that it can take the reader's plainest path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/unicode.h"

enum class TextEncoding : uint8_t {
    ascii,   // no byte of 0x80 or above
    utf8,    // valid UTF-8 with characters beyond ASCII
    legacy,  // bytes of 0x80 and above that are not valid UTF-8
};

// The check, fed the file in chunks of any sizes from its start.
struct TextEncodingCheck {
    Utf8Check utf8;
    bool beyond_ascii;  // a byte of 0x80 or above was seen
    bool ended;         // the end mark was reached: later chunks are no text
    bool broken;        // a byte was no valid UTF-8
};

inline void text_encoding_start(TextEncodingCheck* check)
{
    utf8_check_start(&check->utf8);
    check->beyond_ascii = false;
    check->ended = false;
    check->broken = false;
}

// Takes the next chunk; false once the answer no longer depends on what
// follows (the end mark was reached, or a byte was no valid UTF-8).
inline bool text_encoding_chunk(TextEncodingCheck* check, const uint8_t* bytes, size_t size)
{
    if (check->ended || check->broken)
        return false;
    if (size == 0)
        return true;
    const void* mark = std::memchr(bytes, 0x1A, size);
    if (mark != nullptr) {
        size = static_cast<size_t>(static_cast<const uint8_t*>(mark) - bytes);
        check->ended = true;
    }
    if (!check->beyond_ascii) {
        uint8_t high = 0;
        for (size_t i = 0; i < size; i++)
            high |= bytes[i];
        check->beyond_ascii = (high & 0x80) != 0;
    }
    if (!utf8_check_chunk(&check->utf8, bytes, size))
        check->broken = true;
    return !check->ended && !check->broken;
}

// The answer once the last chunk (or the end mark) is in.
inline TextEncoding text_encoding_end(const TextEncodingCheck* check)
{
    if (check->broken || !utf8_check_end(&check->utf8))
        return TextEncoding::legacy;
    return check->beyond_ascii ? TextEncoding::utf8 : TextEncoding::ascii;
}

// The same for a whole file in memory.
inline TextEncoding text_encoding_of(const uint8_t* bytes, size_t size)
{
    TextEncodingCheck check;
    text_encoding_start(&check);
    text_encoding_chunk(&check, bytes, size);
    return text_encoding_end(&check);
}

// The characters of a word, for the checker that questions it and for the
// correction mode that reads it back after the checker's mark: letters of
// every script, the marks drawn on them and decimal digits, the apostrophe
// and the typographic apostrophe (U+2019), which stand inside words such as
// "don't". ASCII is answered without a table.
inline bool is_spelling_word_code(uint32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\'';
    return c == 0x2019 || is_letter_or_digit(c);
}
