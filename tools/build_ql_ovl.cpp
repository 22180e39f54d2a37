// build_ql_ovl: makes the word processor's overlay file QL.OVL from the help
// page sources.
//
//   build_ql_ovl HELP_DIR OUTPUT
//
// HELP_DIR holds wide/, narrow/ and shared/ with one file per help page
// (see tools/overlay_builder.h). On any fault the tool names the page and
// what is wrong with it, writes nothing and exits with status 1.
#include "tools/overlay_builder.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: build_ql_ovl HELP_DIR OUTPUT\n");
        return 2;
    }

    std::string error;
    HelpPages pages;
    std::vector<unsigned char> image;
    if (!collect_help_pages(argv[1], pages, error) || !assemble_overlay(pages, image, error) ||
        !write_overlay_file(image, argv[2], error)) {
        std::fprintf(stderr, "build_ql_ovl: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
