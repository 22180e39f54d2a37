// The typestyle marks of the document file, read.
#include "text/mark_decoder.h"

namespace {

// The four marks: the byte after the backslash, the typestyle the mark
// belongs to, and whether it begins a run or ends one.
struct Mark {
    uint8_t byte;
    Typestyle typestyle;
    bool begins;
};
constexpr Mark marks[] = {
    {'<', Typestyle::bold, true},
    {'>', Typestyle::bold, false},
    {'{', Typestyle::underline, true},
    {'}', Typestyle::underline, false},
};

const Mark* find_mark(uint8_t byte)
{
    for (const Mark& m : marks)
        if (m.byte == byte)
            return &m;
    return nullptr;
}

// Blanks are never styled: a run is carried across them and the writer
// looks past them; TAB and LF are the reader's to handle.
bool never_styled(uint8_t byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n';
}

void put(const MarkDecoder* d, MarkOutput* out, uint8_t byte)
{
    out->text[out->count++] = d->styled && !never_styled(byte) ? static_cast<unsigned char>(byte | 0x80) : byte;
}

// A byte not taken by a mark: a backslash waits for the next, every other
// byte is a character.
void take_plain(MarkDecoder* d, MarkOutput* out, uint8_t byte)
{
    if (byte == '\\')
        d->backslash = true;
    else
        put(d, out, byte);
}

// True when the mark does what it says: a begin mark unless the document is
// of the other typestyle, an end mark only in a document of its own.
bool acts(const MarkDecoder* d, const Mark& m)
{
    if (m.begins)
        return d->typestyle == Typestyle::none || d->typestyle == m.typestyle;
    return d->typestyle == m.typestyle;
}

}  // namespace

void mark_decoder_reset(MarkDecoder* d, Typestyle typestyle)
{
    d->typestyle = typestyle;
    d->styled = false;
    d->backslash = false;
}

MarkOutput mark_decoder_feed(MarkDecoder* d, uint8_t byte)
{
    MarkOutput out{};
    if (!d->backslash) {
        take_plain(d, &out, byte);
        return out;
    }
    d->backslash = false;
    const Mark* m = find_mark(byte);
    if (m != nullptr && acts(d, *m)) {
        d->styled = m->begins;
        if (m->begins) {
            d->typestyle = m->typestyle;
            out.run_begun = true;
        }
        return out;
    }
    // No mark: the backslash is text and the byte after it starts afresh.
    put(d, &out, '\\');
    take_plain(d, &out, byte);
    return out;
}

MarkOutput mark_decoder_finish(MarkDecoder* d)
{
    return mark_decoder_pass(d);
}

MarkOutput mark_decoder_pass(MarkDecoder* d)
{
    MarkOutput out{};
    if (d->backslash) {
        d->backslash = false;
        put(d, &out, '\\');
    }
    return out;
}
