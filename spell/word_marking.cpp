#include "spell/word_marking.h"

#include <algorithm>
#include <vector>

#include "platform/document_text.h"
#include "platform/unicode.h"

namespace {

constexpr std::size_t line_capacity = 255;  // characters a line can hold, columns 0..254

enum class Typestyle { none, bold, underline };

// One character of a line as the word processor stores it.
struct StoredChar {
    uint32_t code = 0;          // the character (a legacy byte's low 7 bits)
    bool styled = false;        // carries the document's typestyle
    bool in_style_run = false;  // styled because a typestyle run was open
    bool from_tab = false;      // one of the spaces a tab became
    bool ends_text = false;     // a plain NUL: the line's text ends here
    std::size_t source = 0;     // offset of the byte that gave it
};

struct Insertion {
    std::size_t offset;
    unsigned char byte;
};

struct MarkingState {
    std::string_view text;
    bool utf8 = false;  // the text is UTF-8 (platform/document_text.h)
    unsigned char mark = 0;
    const WordCheck* is_questionable = nullptr;

    Typestyle typestyle = Typestyle::none;
    bool style_on = false;

    std::vector<StoredChar> line;  // the line's columns
    std::size_t stored = 0;        // characters stored into the line, also past its end

    std::vector<Insertion> insertions;
    MarkingResult result;
};

// A character that would go to column 255 or beyond replaces the one in
// column 254, as in the word processor's reader.
void store(MarkingState& state, const StoredChar& c)
{
    std::size_t column = std::min(state.stored, line_capacity - 1);
    if (column < state.line.size())
        state.line[column] = c;
    else
        state.line.push_back(c);
    ++state.stored;
}

void store_byte(MarkingState& state, unsigned char byte, std::size_t source)
{
    StoredChar c;
    c.code = byte & 0x7F;
    c.styled = state.style_on || byte >= 0x80;
    c.in_style_run = state.style_on;
    c.ends_text = byte == 0 && !state.style_on;
    c.source = source;
    store(state, c);
}

// A character beyond ASCII of a UTF-8 text, from the sequence at `source`;
// returns the sequence's length.
std::size_t store_sequence(MarkingState& state, std::size_t source)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(state.text.data());
    const Utf8Char u = utf8_decode(bytes + source, state.text.size() - source);
    StoredChar c;
    // The whole text was found valid: every sequence is whole.
    c.code = u.status == Utf8Status::valid ? u.code_point : 0xFFFD;
    c.styled = state.style_on;
    c.in_style_run = state.style_on;
    c.source = source;
    store(state, c);
    return u.length > 0 ? static_cast<std::size_t>(u.length) : 1;
}

void store_tab(MarkingState& state, std::size_t source)
{
    StoredChar c;
    c.code = ' ';
    c.from_tab = true;
    c.source = source;
    std::size_t spaces = 8 - state.stored % 8;
    for (std::size_t k = 0; k < spaces; ++k)
        store(state, c);
}

void store_space(MarkingState& state, std::size_t source)
{
    StoredChar c;
    c.code = ' ';
    c.source = source;
    store(state, c);
}

// Checks the words of the finished line and records where marks go.
void finish_line(MarkingState& state)
{
    const std::vector<StoredChar>& line = state.line;
    std::size_t length = line.size();
    for (std::size_t k = 0; k < line.size(); ++k) {
        if (line[k].ends_text) {
            length = k;
            break;
        }
    }
    std::size_t after_last_tab = 0;
    for (std::size_t k = 0; k < line.size(); ++k)
        if (line[k].from_tab)
            after_last_tab = k + 1;

    std::size_t marks = 0;
    std::size_t k = 0;
    while (k < length) {
        if (!is_spelling_word_code(line[k].code)) {
            ++k;
            continue;
        }
        std::size_t start = k;
        std::string word;
        bool uniform_style = true;
        while (k < length && is_spelling_word_code(line[k].code)) {
            utf8_append(&word, line[k].code);
            if (line[k].styled != line[start].styled)
                uniform_style = false;
            ++k;
        }
        if (!(*state.is_questionable)(word))
            continue;

        bool fits = state.stored + marks + 1 <= line_capacity;
        if (!fits || start < after_last_tab || !uniform_style) {
            ++state.result.unmarked_words;
            continue;
        }
        const StoredChar& first = line[start];
        unsigned char byte = state.mark;
        if (first.styled && !first.in_style_run)
            byte |= 0x80;
        state.insertions.push_back({first.source, byte});
        ++marks;
        ++state.result.marked_words;
    }
    state.line.clear();
    state.stored = 0;
}

// The byte at pos, skipping CR bytes as the text-mode reader drops them;
// -1 at the end of the text.
int next_byte(const MarkingState& state, std::size_t& pos)
{
    while (pos < state.text.size() && state.text[pos] == '\r')
        ++pos;
    if (pos >= state.text.size())
        return -1;
    return static_cast<unsigned char>(state.text[pos]);
}

// The effect of a backslash followed by d: true when the pair is a
// typestyle mark (and has been applied), false when it is text.
bool apply_typestyle_mark(MarkingState& state, int d)
{
    switch (d) {
    case '<':
        if (state.typestyle == Typestyle::underline)
            return false;
        state.typestyle = Typestyle::bold;
        state.style_on = true;
        return true;
    case '{':
        if (state.typestyle == Typestyle::bold)
            return false;
        state.typestyle = Typestyle::underline;
        state.style_on = true;
        return true;
    case '>':
        if (state.typestyle != Typestyle::bold)
            return false;
        state.style_on = false;
        return true;
    case '}':
        if (state.typestyle != Typestyle::underline)
            return false;
        state.style_on = false;
        return true;
    default: return false;
    }
}

void read_text(MarkingState& state)
{
    std::size_t pos = 0;
    int c = next_byte(state, pos);
    while (c >= 0) {
        std::size_t at = pos++;
        if (c == '\\') {
            std::size_t next = pos;
            int d = next_byte(state, next);
            if (d >= 0 && apply_typestyle_mark(state, d)) {
                pos = next + 1;
                c = next_byte(state, pos);
                continue;
            }
            // The backslash is text; what follows it is handled afresh.
            store_byte(state, '\\', at);
            pos = next;
            c = d;
            continue;
        }
        if (c == '\n')
            finish_line(state);
        else if (c == '\t')
            store_tab(state, at);
        else if (c == ' ')
            store_space(state, at);
        else if (c >= 0x80 && state.utf8)
            pos = at + store_sequence(state, at);
        else
            store_byte(state, static_cast<unsigned char>(c), at);
        c = next_byte(state, pos);
    }
    finish_line(state);
}

}  // namespace

MarkingResult mark_questionable_words(std::string_view text, unsigned char mark, const WordCheck& is_questionable)
{
    MarkingState state;
    state.text = text;
    state.utf8 = text_encoding_of(reinterpret_cast<const uint8_t*>(text.data()), text.size()) == TextEncoding::utf8;
    state.mark = mark;
    state.is_questionable = &is_questionable;
    read_text(state);

    std::string& out = state.result.text;
    out.reserve(text.size() + state.insertions.size());
    std::size_t copied = 0;
    for (const Insertion& insertion : state.insertions) {
        out.append(text.substr(copied, insertion.offset - copied));
        out.push_back(static_cast<char>(insertion.byte));
        copied = insertion.offset;
    }
    out.append(text.substr(copied));
    return state.result;
}
