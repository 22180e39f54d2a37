// SPELL.EXE's marking of questionable words, fed any document.
//
// Input: one byte choosing which words count as questionable (0xFF: all;
// with the real dictionary: every word it does not know; else a hash of
// the word decides), one byte of options, then the document file.
//   options bit 0   ask the real Hunspell dictionary (when it loads)
//
// The marked text must be the document's text with only mark bytes added,
// one for each word counted as marked, and every word checked UTF-8 of
// word characters. And, as the checker promises, the
// word processor must read the marked text as the same lines once the
// marks are taken out again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_loop.h"
#include "platform/document_text.h"
#include "platform/unicode.h"
#include "spell/document_parts.h"
#include "spell/spelling_dictionary.h"
#include "spell/word_marking.h"
#include "tests/fuzz/fuzz_program.h"
#include "text/line_store.h"

namespace {

constexpr unsigned char mark = 0x10;  // the byte the word processor hands over

SpellingDictionary dictionary;
bool have_dictionary = false;

uint32_t word_hash(std::string_view word)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : word)
        h = (h ^ c) * 16777619u;
    return h;
}

// The document's lines as characters, typestyle marks included.
std::vector<std::u32string> read_lines(std::string_view text)
{
    fuzz_reset_program(80, false, 0);
    try {
        startup_prepare();
    } catch (...) {
        fuzz_require(false, "start-up succeeds");
    }
    fuzz_read_document(reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0);
    std::vector<std::u32string> lines;
    for (const LineRecord* line = first_line; line != nullptr; line = line->next) {
        const LineView view = line_view(line);
        std::u32string chars;
        for (int i = 0; i < view.length; i++)
            chars.push_back(view[i]);
        lines.push_back(chars);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string error;
    have_dictionary = open_spelling_dictionary(dictionary, hunspell_directories(QUILLET_BIN_DIR), error);
    if (!have_dictionary)
        std::fprintf(stderr, "fuzz_spell: no Hunspell dictionary (%s); words are picked by hash\n", error.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t choice = data[0];
    const bool real = (data[1] & 1) && have_dictionary;
    const std::string_view file(reinterpret_cast<const char*>(data + 2), size - 2);

    DocumentParts parts = split_document(file);
    fuzz_require(parts.text.size() + parts.tail.size() == file.size(), "the parts make up the file");
    has_hand_off_trailer(parts.tail);

    WordCheck check = [&](std::string_view word) {
        fuzz_require(!word.empty(), "a word has characters");
        const auto* bytes = reinterpret_cast<const uint8_t*>(word.data());
        for (size_t at = 0; at < word.size();) {
            const Utf8Char u = utf8_decode(bytes + at, word.size() - at);
            fuzz_require(u.status == Utf8Status::valid, "a word is UTF-8");
            fuzz_require(is_spelling_word_code(u.code_point), "a word is letters, digits and apostrophes");
            at += static_cast<size_t>(u.length);
        }
        if (real)
            return is_questionable_word(dictionary, word);
        if (choice == 0xFF)
            return true;
        return ((word_hash(word) ^ choice) & 3) == 0;
    };
    MarkingResult result = mark_questionable_words(parts.text, mark, check);

    // Only mark bytes are added, every byte of the text stays in order.
    const std::string& marked = result.text;
    fuzz_require(marked.size() == parts.text.size() + result.marked_words, "one byte added per marked word");
    size_t k = 0;
    for (char c : marked) {
        if (k < parts.text.size() && c == parts.text[k]) {
            k++;
            continue;
        }
        unsigned char b = static_cast<unsigned char>(c);
        fuzz_require(b == mark || b == (mark | 0x80), "an added byte is a mark");
    }
    fuzz_require(k == parts.text.size(), "the text stays whole and in order");

    // The word processor's view, where the text itself holds no mark byte.
    const bool utf8 =
        text_encoding_of(reinterpret_cast<const uint8_t*>(parts.text.data()), parts.text.size()) == TextEncoding::utf8;
    bool marks_in_text = false;
    for (unsigned char c : parts.text)
        if (c == mark || (!utf8 && (c & 0x7F) == mark))
            marks_in_text = true;
    if (!marks_in_text && result.marked_words > 0) {
        fuzz_enter_scratch();
        std::vector<uint8_t> overlay = fuzz_bare_overlay(fuzz_setup_record());
        fuzz_write_file("QL.OVL", overlay.data(), overlay.size());
        std::vector<std::u32string> plain = read_lines(parts.text);
        std::vector<std::u32string> with_marks = read_lines(marked);
        for (std::u32string& line : with_marks) {
            std::u32string kept;
            for (char32_t c : line)
                if (plain_char(c) != mark)
                    kept.push_back(c);
            line = kept;
        }
        fuzz_require(plain == with_marks, "the marks come out leaving the lines as they were");
        fuzz_leave_scratch();
    }
    return 0;
}
