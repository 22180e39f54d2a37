// PDF output through cairo: the line printer's pages drawn on a PDF surface
// page by page.
#include "files/pdf_output.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/line_printer.h"
#include "platform/unicode.h"

namespace {

constexpr double character_width = pdf_points_per_inch / pdf_characters_per_inch;  // 7.2 pt
constexpr double line_height = pdf_points_per_inch / pdf_lines_per_inch;           // 12 pt
// The size the font is first measured at.
constexpr double probe_size = 12.0;
// cairo writes the file in small pieces; they go out in blocks.
constexpr size_t file_buffer_size = 65536;
constexpr const char* creator = "Quillet";
// Glyph indexes of the code points below this are kept in a table, the
// others in a map.
constexpr uint32_t glyph_table_size = 0x800;
constexpr unsigned long no_glyph_yet = ~0ul;

struct Face {
    cairo_font_face_t* face;
    cairo_scaled_font_t* font;
    std::vector<unsigned long> table;                  // by code point, below glyph_table_size
    std::unordered_map<uint32_t, unsigned long> more;  // the rest
    // One row's glyphs in this face, with their text for text extraction.
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string text;
};

}  // namespace

struct PdfOutput {
    PdfWriter writer;  // where the file's bytes go
    void* closure;
    int fd;          // the file written with waits, -1 when the writer is the caller's
    bool discarded;  // nothing more goes to the writer
    PdfResult result;
    cairo_surface_t* surface;
    cairo_t* cr;
    Face regular;
    Face bold;
    double baseline;       // from a row's top
    double underline_top;  // from the baseline, downwards
    double underline_height;
    LinePrinter printer;
    std::vector<PrintedPage> pages;
    long pages_written;
    std::vector<unsigned char> buffer;
};

namespace {

// Outputs alive, and whether fontconfig and cairo have been asked for fonts
// (pdf_output_release_fonts). Counts of what exists, not settings: they
// follow the outputs, and no reset may set them.
struct PdfLibraryUse {
    int live_outputs = 0;
    bool fonts_used = false;
};
PdfLibraryUse pdf_library_use;

int& live_outputs = pdf_library_use.live_outputs;
bool& fonts_used = pdf_library_use.fonts_used;

void fail(PdfOutput* out, PdfStatus status, int error)
{
    if (out->result.status == pdf_ok)
        out->result = {status, error};
}

// The writer of a file descriptor: every byte written, waiting as long as
// it takes.
bool write_to_descriptor(void* closure, const unsigned char* data, size_t length, int* error)
{
    const int fd = *static_cast<const int*>(closure);
    while (length > 0) {
        ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool write_all(PdfOutput* out, const unsigned char* data, size_t length)
{
    int error = 0;
    if (length == 0 || out->writer(out->closure, data, length, &error))
        return true;
    fail(out, pdf_write_failed, error != 0 ? error : EIO);
    return false;
}

bool flush_buffer(PdfOutput* out)
{
    bool ok = out->result.status != pdf_write_failed && write_all(out, out->buffer.data(), out->buffer.size());
    out->buffer.clear();
    return ok;
}

// cairo hands the file over in small pieces. A file gets them in blocks;
// the caller's writer gets each piece as it comes, so that a page is all
// there as soon as it is drawn.
cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length)
{
    PdfOutput* out = static_cast<PdfOutput*>(closure);
    if (out->discarded || out->result.status == pdf_write_failed)
        return CAIRO_STATUS_WRITE_ERROR;
    if (out->fd < 0 || length > file_buffer_size) {
        if (out->fd >= 0 && !flush_buffer(out))
            return CAIRO_STATUS_WRITE_ERROR;
        return write_all(out, data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    }
    if (out->buffer.size() + length > file_buffer_size && !flush_buffer(out))
        return CAIRO_STATUS_WRITE_ERROR;
    out->buffer.insert(out->buffer.end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

bool same_family(const char* a, const char* b)
{
    for (; *a && *b; a++, b++) {
        int x = *a >= 'A' && *a <= 'Z' ? *a - 'A' + 'a' : *a;
        int y = *b >= 'A' && *b <= 'Z' ? *b - 'A' + 'a' : *b;
        if (x != y)
            return false;
    }
    return *a == *b;
}

// The installed font fontconfig offers for the family; nullptr when that
// is not a monospaced font or, with `exact`, not of that family.
FcPattern* match_font(const char* family, bool want_bold, bool exact)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, want_bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return nullptr;
    int spacing = 0;
    FcChar8* matched_family = nullptr;
    bool fits = FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch && spacing == FC_MONO;
    if (fits && exact)
        fits = FcPatternGetString(match, FC_FAMILY, 0, &matched_family) == FcResultMatch &&
               same_family(reinterpret_cast<const char*>(matched_family), family);
    if (!fits) {
        FcPatternDestroy(match);
        return nullptr;
    }
    return match;
}

FcPattern* find_font(const PdfOptions& options, bool want_bold)
{
    if (options.font_family != nullptr)
        return match_font(options.font_family, want_bold, true);
    FcPattern* match = match_font(pdf_default_font, want_bold, true);
    return match != nullptr ? match : match_font("monospace", want_bold, false);
}

cairo_scaled_font_t* scaled_font(cairo_font_face_t* face, double size)
{
    cairo_matrix_t font_matrix;
    cairo_matrix_t identity;
    cairo_matrix_init_scale(&font_matrix, size, size);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* font_options = cairo_font_options_create();
    // Outlines as designed: hinting would bend the metrics to a pixel grid.
    cairo_font_options_set_hint_style(font_options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(font_options, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &font_matrix, &identity, font_options);
    cairo_font_options_destroy(font_options);
    return font;
}

void release_face(Face* f)
{
    if (f->font != nullptr)
        cairo_scaled_font_destroy(f->font);
    if (f->face != nullptr)
        cairo_font_face_destroy(f->face);
    f->font = nullptr;
    f->face = nullptr;
}

bool make_face(Face* f, FcPattern* match)
{
    f->face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    if (cairo_font_face_status(f->face) != CAIRO_STATUS_SUCCESS)
        return false;
    f->table.assign(glyph_table_size, no_glyph_yet);
    return true;
}

// The face's glyph for a character (its .notdef box when it has none).
unsigned long glyph_index(Face* f, uint32_t c)
{
    unsigned long* slot = nullptr;
    if (c < glyph_table_size) {
        slot = &f->table[c];
    } else {
        auto it = f->more.find(c);
        if (it != f->more.end())
            return it->second;
    }
    if (slot != nullptr && *slot != no_glyph_yet)
        return *slot;
    std::string utf8;
    utf8_append(&utf8, c);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    unsigned long index = 0;
    if (cairo_scaled_font_text_to_glyphs(f->font, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &count,
                                         nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
        count > 0)
        index = glyphs[0].index;
    cairo_glyph_free(glyphs);
    if (slot != nullptr)
        *slot = index;
    else
        f->more.emplace(c, index);
    return index;
}

void add_glyph(Face* f, uint32_t c, double x, double y)
{
    cairo_glyph_t g;
    g.index = glyph_index(f, c);
    g.x = x;
    g.y = y;
    f->glyphs.push_back(g);
    cairo_text_cluster_t cluster;
    cluster.num_bytes = utf8_append(&f->text, c);
    cluster.num_glyphs = 1;
    f->clusters.push_back(cluster);
}

void show_row(PdfOutput* out, Face* f)
{
    if (f->glyphs.empty())
        return;
    cairo_set_scaled_font(out->cr, f->font);
    cairo_show_text_glyphs(out->cr, f->text.data(), static_cast<int>(f->text.size()), f->glyphs.data(),
                           static_cast<int>(f->glyphs.size()), f->clusters.data(), static_cast<int>(f->clusters.size()),
                           static_cast<cairo_text_cluster_flags_t>(0));
    f->glyphs.clear();
    f->clusters.clear();
    f->text.clear();
}

void draw_page(PdfOutput* out, const PrintedPage& page)
{
    cairo_t* cr = out->cr;
    for (size_t r = 0; r < page.rows.size(); r++) {
        const PrintedRow& row = page.rows[r];
        if (row.empty())
            continue;
        const double top = static_cast<double>(r) * line_height;
        const double baseline = top + out->baseline;
        for (size_t c = 0; c < row.size(); c++) {
            const PrintedCell& cell = row[c];
            if (cell.glyph == ' ')
                continue;
            Face* f = (cell.style & cell_bold) ? &out->bold : &out->regular;
            const double x = static_cast<double>(c) * character_width;
            add_glyph(f, cell.glyph, x, baseline);
            if (cell.overstrike != 0)
                add_glyph(f, cell.overstrike, x, baseline);
        }
        show_row(out, &out->regular);
        show_row(out, &out->bold);
        // Underlines, a run of underlined cells at a time.
        for (size_t c = 0; c < row.size();) {
            if (!(row[c].style & cell_underline)) {
                c++;
                continue;
            }
            size_t end = c;
            while (end < row.size() && (row[end].style & cell_underline))
                end++;
            cairo_rectangle(cr, static_cast<double>(c) * character_width, baseline + out->underline_top,
                            static_cast<double>(end - c) * character_width, out->underline_height);
            c = end;
        }
        cairo_fill(cr);
    }
    cairo_show_page(cr);
}

void check_cairo(PdfOutput* out)
{
    if (out->result.status != pdf_ok)
        return;
    cairo_status_t s = cairo_status(out->cr);
    if (s == CAIRO_STATUS_SUCCESS)
        s = cairo_surface_status(out->surface);
    if (s == CAIRO_STATUS_WRITE_ERROR)
        fail(out, pdf_write_failed, EIO);
    else if (s != CAIRO_STATUS_SUCCESS)
        fail(out, pdf_drawing_failed, 0);
}

void draw_pages(PdfOutput* out)
{
    for (const PrintedPage& page : out->pages) {
        if (out->result.status != pdf_ok)
            break;
        draw_page(out, page);
        check_cairo(out);
        if (out->result.status == pdf_ok)
            out->pages_written++;
    }
    out->pages.clear();
}

void destroy(PdfOutput* out)
{
    if (out->cr != nullptr)
        cairo_destroy(out->cr);
    if (out->surface != nullptr)
        cairo_surface_destroy(out->surface);
    release_face(&out->regular);
    release_face(&out->bold);
    if (out->fd >= 0)
        close(out->fd);
    delete out;
    live_outputs--;
}

// Sizes the font so that its characters are exactly one cell wide, and
// places the baseline and the underline in a row.
bool measure(PdfOutput* out)
{
    cairo_scaled_font_t* probe = scaled_font(out->regular.face, probe_size);
    cairo_text_extents_t m;
    cairo_scaled_font_text_extents(probe, "M", &m);
    bool ok = cairo_scaled_font_status(probe) == CAIRO_STATUS_SUCCESS && m.x_advance > 0;
    cairo_scaled_font_destroy(probe);
    if (!ok)
        return false;
    const double size = probe_size * character_width / m.x_advance;
    out->regular.font = scaled_font(out->regular.face, size);
    out->bold.font = scaled_font(out->bold.face, size);
    if (cairo_scaled_font_status(out->regular.font) != CAIRO_STATUS_SUCCESS ||
        cairo_scaled_font_status(out->bold.font) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_font_extents_t font;
    cairo_scaled_font_extents(out->regular.font, &font);
    cairo_text_extents_t capital;
    cairo_scaled_font_text_extents(out->regular.font, "H", &capital);
    // Capitals and descenders centred in the line.
    out->baseline = (line_height - capital.y_bearing - font.descent) / 2;
    cairo_text_extents_t bar;
    cairo_scaled_font_text_extents(out->regular.font, "_", &bar);
    out->underline_top = bar.y_bearing;
    out->underline_height = bar.height > 0 ? bar.height : size / 20;
    return true;
}

}  // namespace

int pdf_columns(Paper paper)
{
    return static_cast<int>(paper_dimensions(paper).width_pt / character_width);
}

namespace {

// The fonts and their measures; the file comes after, so that a missing
// font leaves no empty file behind.
PdfOutput* prepare_output(const PdfOptions& options, PdfResult* result)
{
    PdfOutput* out = new PdfOutput();
    live_outputs++;
    fonts_used = true;
    out->fd = -1;
    out->result = {pdf_ok, 0};
    FcPattern* regular = find_font(options, false);
    FcPattern* bold = regular != nullptr ? find_font(options, true) : nullptr;
    if (regular == nullptr || bold == nullptr) {
        if (regular != nullptr)
            FcPatternDestroy(regular);
        *result = {pdf_no_font, 0};
        destroy(out);
        return nullptr;
    }
    // make_face takes each pattern over, so both are made before either is tested.
    const bool regular_made = make_face(&out->regular, regular);
    const bool bold_made = make_face(&out->bold, bold);
    if (!regular_made || !bold_made || !measure(out)) {
        *result = {pdf_drawing_failed, 0};
        destroy(out);
        return nullptr;
    }
    return out;
}

// The title as the printer would print it: cairo refuses the whole file
// for a title that is not UTF-8, and a document's name may be any bytes.
std::string title_text(const char* title)
{
    LinePrinter p;
    line_printer_start(&p, line_printer_max_line, 1);
    std::vector<PrintedPage> pages;
    line_printer_feed(&p, reinterpret_cast<const uint8_t*>(title), std::strlen(title), &pages);
    line_printer_finish(&p, &pages);
    std::string text;
    if (!pages.empty())
        for (const PrintedCell& cell : pages[0].rows[0])
            utf8_append(&text, cell.glyph);
    return text;
}

PdfOutput* start_output(PdfOutput* out, int fd, const PdfOptions& options, PdfResult* result)
{
    out->fd = fd;
    if (fd >= 0) {
        out->writer = write_to_descriptor;
        out->closure = &out->fd;
    }
    const PaperDimensions& paper = paper_dimensions(options.paper);
    out->surface = cairo_pdf_surface_create_for_stream(write_to_file, out, paper.width_pt, paper.height_pt);
    cairo_pdf_surface_set_metadata(out->surface, CAIRO_PDF_METADATA_CREATOR, creator);
    if (options.title != nullptr && options.title[0] != 0)
        cairo_pdf_surface_set_metadata(out->surface, CAIRO_PDF_METADATA_TITLE, title_text(options.title).c_str());
    out->cr = cairo_create(out->surface);
    check_cairo(out);
    if (out->result.status != pdf_ok) {
        *result = out->result;
        destroy(out);
        return nullptr;
    }
    line_printer_start(&out->printer, pdf_columns(options.paper));
    *result = out->result;
    return out;
}

}  // namespace

PdfOutput* pdf_output_create_on(int fd, const PdfOptions& options, PdfResult* result)
{
    PdfOutput* out = prepare_output(options, result);
    if (out == nullptr) {
        close(fd);
        return nullptr;
    }
    // Each piece is written whole before drawing goes on; a descriptor
    // opened without waiting (as print devices are) would refuse some.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK))
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return start_output(out, fd, options, result);
}

PdfOutput* pdf_output_create_for(PdfWriter writer, void* closure, const PdfOptions& options, PdfResult* result)
{
    PdfOutput* out = prepare_output(options, result);
    if (out == nullptr)
        return nullptr;
    out->writer = writer;
    out->closure = closure;
    return start_output(out, -1, options, result);
}

PdfOutput* pdf_output_create(const char* path, const PdfOptions& options, PdfResult* result)
{
    PdfOutput* out = prepare_output(options, result);
    if (out == nullptr)
        return nullptr;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        *result = {pdf_cannot_create, errno};
        destroy(out);
        return nullptr;
    }
    return start_output(out, fd, options, result);
}

PdfResult pdf_output_feed(PdfOutput* out, const uint8_t* bytes, size_t count)
{
    // A byte at a time, so no more than the page under way (and the one it
    // completes) is ever held.
    for (size_t i = 0; i < count && out->result.status == pdf_ok; i++) {
        line_printer_feed(&out->printer, bytes + i, 1, &out->pages);
        if (!out->pages.empty())
            draw_pages(out);
    }
    return out->result;
}

PdfResult pdf_output_finish(PdfOutput* out)
{
    if (out->result.status == pdf_ok) {
        line_printer_finish(&out->printer, &out->pages);
        draw_pages(out);
    }
    cairo_destroy(out->cr);
    out->cr = nullptr;
    cairo_surface_finish(out->surface);
    cairo_status_t s = cairo_surface_status(out->surface);
    if (s == CAIRO_STATUS_WRITE_ERROR)
        fail(out, pdf_write_failed, EIO);
    else if (s != CAIRO_STATUS_SUCCESS)
        fail(out, pdf_drawing_failed, 0);
    flush_buffer(out);
    const int fd = out->fd;
    out->fd = -1;
    if (fd >= 0 && close(fd) != 0 && errno != EINTR)
        fail(out, pdf_write_failed, errno);
    PdfResult result = out->result;
    destroy(out);
    return result;
}

void pdf_output_discard(PdfOutput* out)
{
    // Destroying an unfinished surface finishes it, which would write the
    // rest of the file.
    out->discarded = true;
    destroy(out);
}

long pdf_output_pages(const PdfOutput* out)
{
    return out->pages_written;
}

void pdf_output_release_fonts()
{
    if (live_outputs > 0 || !fonts_used)
        return;
    fonts_used = false;
    cairo_debug_reset_static_data();
    FcFini();
}
