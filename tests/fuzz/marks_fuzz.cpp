// The typestyle mark decoder of the document reader, fed any bytes.
//
// Input: one byte of options, then the document text.
//   options bits 0-1   the document's typestyle before: 0 none, 1 bold,
//                      2 underline (3 is none too)
//
// Whatever arrives, every byte fed gives at most two characters, blanks
// and the line structure never carry the typestyle bit, a character given
// while a run is open does, and the typestyle, once set, stays. Leaving
// the typestyle bit aside, the characters are the input less the mark
// pairs that acted, in order; and the decoder is the same when fed the same
// bytes again after a reset.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "text/mark_decoder.h"
#include "tests/fuzz/fuzz_rule.h"

namespace {

bool never_styled(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// `fed` is the byte just fed (a backslash at the end of the data).
void take(const MarkDecoder& d, const MarkOutput& out, unsigned char fed, std::vector<unsigned char>* given)
{
    require(out.count >= 0 && out.count <= 2, "at most two characters a byte");
    for (int i = 0; i < out.count; i++) {
        const unsigned char c = out.text[i];
        // Only a byte that came with bit 7 set already may look like one.
        if (never_styled(c & 0x7F)) {
            if (c != fed)
                require(c == (c & 0x7F), "blanks, tabs and line ends are never styled");
        } else if (d.styled) {
            require((c & 0x80) != 0, "a character in an open run is styled");
        }
        given->push_back(c);
    }
    require(!out.run_begun || d.styled, "a begun run is open");
}

// Decodes the text; `kept` gets the input bytes that are no part of an
// acting mark pair.
std::vector<unsigned char> decode(const uint8_t* text, size_t size, Typestyle typestyle,
                                  std::vector<unsigned char>* kept)
{
    MarkDecoder d;
    mark_decoder_reset(&d, typestyle);
    std::vector<unsigned char> given;
    for (size_t i = 0; i < size; i++) {
        const bool waiting = d.backslash;
        const Typestyle before = d.typestyle;
        MarkOutput out = mark_decoder_feed(&d, text[i]);
        take(d, out, text[i], &given);
        if (before != Typestyle::none)
            require(d.typestyle == before, "the typestyle, once set, stays");
        require(d.typestyle == Typestyle::none || d.typestyle == Typestyle::bold || d.typestyle == Typestyle::underline,
                "the typestyle is one of three");
        if (waiting && out.count == 0) {
            // A mark acted: its backslash was kept in the byte before.
            require(!kept->empty() && kept->back() == '\\', "a mark starts with a backslash");
            kept->pop_back();
        } else {
            kept->push_back(text[i]);
        }
    }
    take(d, mark_decoder_finish(&d), '\\', &given);
    require(!d.backslash, "the end of the data settles a backslash");
    return given;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const Typestyle typestyles[] = {Typestyle::none, Typestyle::bold, Typestyle::underline, Typestyle::none};
    const Typestyle typestyle = typestyles[data[0] & 3];
    std::vector<unsigned char> kept;
    std::vector<unsigned char> given = decode(data + 1, size - 1, typestyle, &kept);
    require(given.size() == kept.size(), "only acting marks are left out");
    for (size_t i = 0; i < given.size(); i++)
        require((given[i] & 0x7F) == (kept[i] & 0x7F), "the characters are the input less its marks");
    std::vector<unsigned char> again_kept;
    require(decode(data + 1, size - 1, typestyle, &again_kept) == given, "the same bytes decode the same");
    return 0;
}
