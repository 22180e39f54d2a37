// Building QL.OVL: the help pages, then the two tables of page offsets, then
// the place of the settings record.
//
// The record's place is shipped empty (zero bytes, so no valid signature):
// start-up then keeps the built-in defaults, with the right margin that suits
// the screen, exactly as on a first installation. Setup Write writes its
// record over those bytes, so they must be there, as the file's last bytes.
//
// The page sources live in one directory with two subdirectories, one full
// set of pages each, since a page written for one width reads badly on the
// other (a 40-column page is a narrow strip on an 80-column screen):
//   wide/    pages for 80-column screens (at most 80 x 24)
//   narrow/  pages for all other widths (at most 40 x 23)
// A page file is named NN-topic.txt (or NN.txt), NN being the page number
// 00 to 59; each set has every page once. Other files (not ending in .txt)
// are ignored.
#pragma once

#include "platform/setup_record.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

constexpr int help_page_count = 60;
// Page offsets are 16-bit: every page must lie within the first 64 KB.
constexpr std::size_t help_area_limit = 65536;
constexpr std::size_t offset_table_size = 2 * help_page_count;
// Offset tables and settings record at the end of the file.
constexpr std::size_t overlay_tail_size = 2 * offset_table_size + setup_record_size;

// The pages of both sets.
struct HelpPages {
    std::vector<std::string> texts;                // stored page texts, without terminator
    std::vector<std::string> origins;              // the source file of each text, for messages
    std::array<int, help_page_count> wide_page{};  // index into texts, per page number
    std::array<int, help_page_count> narrow_page{};
};

// Reads and checks every page source under `help_dir`. Returns false with a
// message naming the file and the fault when a page is missing from a set,
// given twice, unreadable, misnamed, too wide or too tall for its screen, or
// holds bytes a page may not contain.
bool collect_help_pages(const std::filesystem::path& help_dir, HelpPages& pages, std::string& error);

// Lays out the complete file image: pages (each followed by 0x01) from
// offset 0, the 80-column offset table, the other table and the empty place
// of the settings record. Returns false when the pages do not fit in 64 KB.
bool assemble_overlay(const HelpPages& pages, std::vector<unsigned char>& image, std::string& error);

// Writes the image to `output` through a temporary file in the same
// directory, so that a failed build never leaves a partial QL.OVL behind.
bool write_overlay_file(const std::vector<unsigned char>& image, const std::filesystem::path& output,
                        std::string& error);
