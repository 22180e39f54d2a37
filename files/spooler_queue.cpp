// Reading the answers of lpstat and lpoptions, and the CUPS: device name.
#include "files/spooler_queue.h"

#include <cstring>

#include "files/device_names.h"

namespace {

// The limit holds for each part, so QUEUE/INSTANCE can reach 127 + 1 + 127 = 255 bytes, which with
// its NUL just fills a buffer of queue_name_size (256).
constexpr size_t queue_part_limit = 127;
constexpr const char* default_line = "system default destination: ";
constexpr const char* no_default_line = "no system default destination";
constexpr const char* make_and_model_key = "printer-make-and-model";
constexpr const char* raw_make_and_model = "Local Raw Printer";
constexpr const char* no_driver_start = "lpoptions: Unable to get PPD file for ";
constexpr const char* no_driver_end = ": Not Found";
constexpr const char* raw_option = "raw";
constexpr const char* interface_line = "\tInterface:";

// Folds ASCII letters alone, whatever the locale; other values come back unchanged. Callers
// convert through unsigned char first, so that bytes from 0x80 up do not turn negative.
int fold(int c)
{
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

bool starts_with(const char* s, const char* prefix)
{
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

bool starts_with_folded(const char* s, const char* prefix)
{
    for (; *prefix; s++, prefix++)
        if (*s == 0 || fold(static_cast<unsigned char>(*s)) != fold(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

// s need not end at n, so a slice of a line can be compared in place. The length test comes first
// and keeps word[i] inside word.
bool same_folded(const char* s, size_t n, const char* word)
{
    if (std::strlen(word) != n)
        return false;
    for (size_t i = 0; i < n; i++)
        if (fold(static_cast<unsigned char>(s[i])) != fold(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

// The end of the line that starts at s (its LF or NUL).
const char* line_end(const char* s)
{
    while (*s && *s != '\n')
        s++;
    return s;
}

// Steps over an LF but stays on a NUL, so that after a last line without LF the caller's loop
// finds the terminator and ends.
const char* next_line(const char* end)
{
    return *end == '\n' ? end + 1 : end;
}

bool valid_part(const char* s, size_t n)
{
    if (n == 0 || n > queue_part_limit)
        return false;
    for (size_t i = 0; i < n; i++) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The test against ' ' must come before strchr, which would find its own terminator for a
        // NUL. As c is unsigned, bytes from 0x80 up are accepted.
        if (c <= ' ' || c == 0x7F || std::strchr("/\\?'\"#", c) != nullptr)
            return false;
    }
    return true;
}

// n leaves out the NUL: 255 bytes fit into a size of 256, 256 do not. On false the destination is
// untouched, so no cut name gets out.
bool copy_name(const char* s, size_t n, char* queue, size_t size)
{
    if (n + 1 > size)
        return false;
    std::memcpy(queue, s, n);
    queue[n] = 0;
    return true;
}

// Splits at the first '/' and leaves any further one to valid_part, which refuses it: "a/b/c"
// gives "a" and "b/c" and fails. "a/" fails too, as its second part is empty.
bool valid_queue_span(const char* s, size_t n)
{
    const char* slash = static_cast<const char*>(std::memchr(s, '/', n));
    if (slash == nullptr)
        return valid_part(s, n);
    const size_t first = static_cast<size_t>(slash - s);
    return valid_part(s, first) && valid_part(slash + 1, n - first - 1);
}

// The value of a key in lpoptions' attribute line, as [start, end).
bool attribute_value(const char* text, const char* key, const char** start, const char** end)
{
    // Goes token by token instead of searching for the key, so that the key's text inside another
    // attribute's quoted value is not taken for it.
    const char* p = text;
    const size_t key_length = std::strlen(key);
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            p++;
        const char* k = p;
        while (*p && *p != '=' && *p != ' ' && *p != '\n')
            p++;
        const bool wanted = static_cast<size_t>(p - k) == key_length && std::strncmp(k, key, key_length) == 0;
        if (*p != '=')
            continue;  // a key without a value
        p++;
        const char* v = p;
        if (*p == '\'') {
            // Quoted: up to the quote that ends the token (an inner ' is
            // not escaped).
            v = ++p;
            // In 'Floor's End' the first inner quote is followed by s, so the value runs on to the
            // quote before the blank, LF or NUL.
            while (*p && !(*p == '\'' && (p[1] == 0 || p[1] == ' ' || p[1] == '\n')))
                p++;
        } else {
            while (*p && *p != ' ' && *p != '\n')
                p++;
        }
        if (wanted) {
            *start = v;
            *end = p;
            return true;
        }
        if (*p == '\'')
            p++;
    }
    return false;
}

}  // namespace

bool valid_queue_name(const char* name)
{
    return name != nullptr && valid_queue_span(name, std::strlen(name));
}

bool names_cups_queue(const char* device)
{
    return device != nullptr && starts_with_folded(device, cups_device_prefix);
}

// Writes to queue just when it returns spooler_named_queue; for the other results the caller must
// not read a name from it.
SpoolerTarget spooler_target(const char* device, char* queue, size_t size)
{
    if (device == nullptr)
        return spooler_not_used;
    if (is_printer_port(device))
        return spooler_default_queue;
    if (!names_cups_queue(device))
        return spooler_not_used;
    const char* name = device + std::strlen(cups_device_prefix);
    if (!valid_queue_name(name) || !copy_name(name, std::strlen(name), queue, size))
        return spooler_bad_name;
    return spooler_named_queue;
}

// Lines that match neither message are passed over, so a warning printed ahead of the answer does
// no harm. The first line that matches decides.
DefaultQueue parse_lpstat_default(const char* text, char* queue, size_t size)
{
    if (text == nullptr)
        return default_queue_unreadable;
    for (const char* line = text; *line;) {
        const char* end = line_end(line);
        const char* last = end;
        while (last > line && (last[-1] == ' ' || last[-1] == '\r' || last[-1] == '\t'))
            last--;
        if (starts_with(line, default_line)) {
            const char* name = line + std::strlen(default_line);
            // With nothing after the colon, the trimming above has also taken the blank that ends
            // default_line, so last lies before name. The length is then set to 0, which
            // valid_queue_span refuses, instead of wrapping round.
            const size_t n = last > name ? static_cast<size_t>(last - name) : 0;
            if (valid_queue_span(name, n) && copy_name(name, n, queue, size))
                return default_queue_named;
            return default_queue_unreadable;
        }
        // The trimmed line must be this message and nothing more.
        if (static_cast<size_t>(last - line) == std::strlen(no_default_line) && starts_with(line, no_default_line))
            return default_queue_none;
        line = next_line(end);
    }
    return default_queue_unreadable;
}

// Serves both lpoptions calls. A make and model settles the kind at once; without one, the lines
// are read as the driver's option list or as the message that there is no driver.
QueueKind queue_kind_from_lpoptions(const char* text)
{
    if (text == nullptr)
        return queue_unknown;
    const char* start = nullptr;
    const char* end = nullptr;
    if (attribute_value(text, make_and_model_key, &start, &end)) {
        const size_t n = static_cast<size_t>(end - start);
        return n == std::strlen(raw_make_and_model) && std::strncmp(start, raw_make_and_model, n) == 0 ? queue_raw
                                                                                                       : queue_pdf;
    }
    bool options = false;
    for (const char* line = text; *line;) {
        const char* e = line_end(line);
        // Both searches stop at the line's end, so a '/' or ':' further down cannot make this line
        // look like an option.
        const char* slash = static_cast<const char*>(std::memchr(line, '/', static_cast<size_t>(e - line)));
        const char* colon = static_cast<const char*>(std::memchr(line, ':', static_cast<size_t>(e - line)));
        if (starts_with(line, no_driver_start)) {
            const size_t n = std::strlen(no_driver_end);
            const char* tail = e;
            while (tail > line && tail[-1] == '\r')
                tail--;
            if (static_cast<size_t>(tail - line) >= n && std::strncmp(tail - n, no_driver_end, n) == 0)
                return queue_raw;  // a queue without a driver takes the bytes as they are
        } else if (slash != nullptr && colon != nullptr && slash < colon && slash > line) {
            // In "PageSize/Media Size: *A4" the slash at 8 comes before the colon at 19, so it is
            // an option. That alone does not end the search, since an option named raw may still
            // follow.
            options = true;
            if (same_folded(line, static_cast<size_t>(slash - line), raw_option))
                return queue_raw;
        }
        line = next_line(e);
    }
    return options ? queue_pdf : queue_unknown;
}

QueueKind queue_kind_from_lpstat(const char* text, const char* queue)
{
    if (text == nullptr || queue == nullptr)
        return queue_unknown;
    // lpstat shows the queue, not the instance.
    const char* slash = std::strchr(queue, '/');
    // For "office/draft" n is 6, and "office" is looked for.
    const size_t n = slash != nullptr ? static_cast<size_t>(slash - queue) : std::strlen(queue);
    if (n == 0)
        return queue_unknown;
    const char* line = text;
    while (*line) {
        const char* end = line_end(line);
        // line[8 + n] is read after 8 + n bytes have matched, so it is at most the NUL. The blank
        // it must hold keeps "lp" from matching "printer lp2 is idle".
        if (starts_with(line, "printer ") && std::strncmp(line + 8, queue, n) == 0 && line[8 + n] == ' ')
            break;
        line = next_line(end);
    }
    if (*line == 0)
        return queue_unknown;
    // The block ends at the first line without a leading tab, so the Interface of the next printer
    // is not counted for this one.
    for (line = next_line(line_end(line)); *line == '\t'; line = next_line(line_end(line)))
        if (starts_with(line, interface_line))
            return queue_pdf;
    return queue_raw;
}

SpoolerChoice choose_spooler_queue(SpoolerTarget target, const char* named_queue, SpoolerAsk ask, void* context)
{
    // The starting value is also the answer when nothing can be learned: an empty queue name and
    // raw. The early returns below rely on it.
    SpoolerChoice choice = {false, "", queue_raw};
    std::string answer;
    if (target == spooler_named_queue) {
        if (!copy_name(named_queue, std::strlen(named_queue), choice.queue, sizeof choice.queue))
            return choice;
    } else if (ask(context, ask_default_queue, nullptr, &answer)) {
        switch (parse_lpstat_default(answer.c_str(), choice.queue, sizeof choice.queue)) {
        case default_queue_none: choice.no_printer = true; return choice;
        case default_queue_named: break;
        default: choice.queue[0] = 0; return choice;
        }
    } else {
        return choice;
    }

    QueueKind by_model = queue_unknown;
    if (ask(context, ask_queue_attributes, choice.queue, &answer)) {
        by_model = queue_kind_from_lpoptions(answer.c_str());
        if (by_model == queue_raw)
            return choice;
    }
    // A driver's make and model does not settle the kind yet: an option named raw still wins over
    // it, so the options are asked for even when by_model is queue_pdf.
    QueueKind by_options = queue_unknown;
    if (ask(context, ask_queue_options, choice.queue, &answer))
        by_options = queue_kind_from_lpoptions(answer.c_str());
    if (by_options == queue_raw)
        return choice;
    if (by_model == queue_pdf || by_options == queue_pdf) {
        choice.kind = queue_pdf;
        return choice;
    }
    // Reached when both lpoptions answers left the kind unknown. A failed question or an unknown
    // queue keeps the starting raw.
    if (ask(context, ask_queue_status, choice.queue, &answer) &&
        queue_kind_from_lpstat(answer.c_str(), choice.queue) == queue_pdf)
        choice.kind = queue_pdf;
    return choice;
}
