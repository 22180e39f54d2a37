#include "txconfig/configuration_run.h"

#include <fcntl.h>
#include <unistd.h>

#include "txconfig/config_block.h"
#include "txconfig/console_input.h"
#include "txconfig/console_output.h"
#include "txconfig/display_setup.h"
#include "txconfig/overlay_file.h"
#include "txconfig/path_search.h"
#include "txconfig/printer_setup.h"

namespace {

const char* const product_name = "Tabulex";

// Everything up to the final message; throws when the input ends or
// Ctrl-C is read.
void configure_overlay()
{
    put_text("Tabulex 1.00 Configuration Program\n");
    put_format("\nThis program will configure %s to\n", product_name);
    put_text("your system.\n\n");

    std::string path;
    int fd = open_along_path(overlay_file_name, O_RDONLY, &path);
    if (fd == not_a_regular_file) {
        put_text("\aNot a regular file: ");
        put_text(path);
        put_text("\n");
        return;
    }
    if (fd < 0) {
        put_text("\aCannot find TX.OVL on default disk.\n");
        put_text("Do you have the correct disk selected?\n");
        return;
    }
    config_block = TxConfigBlock{};
    int got = read_config_block(fd, config_block);
    close(fd);
    if (!got) {
        put_text("\aCannot read TX.OVL.  Try again\n");
        put_text("using a backup copy.\n");
        return;
    }

    configure_display();
    configure_printer();

    // Back into the very file that was read, never another copy further
    // along PATH.
    if (write_config_block(path, config_block)) {
        put_text("Update of TX.OVL complete.\n");
    } else {
        put_text("\aCannot update TX.OVL.  Your disk may be\n");
        put_text("write-protected or full.\n");
    }
}

}  // namespace

void run_configuration()
{
    try {
        configure_overlay();
    } catch (const InputEnded&) {
        // Nothing more to answer: end as after a normal pass, TX.OVL unchanged.
        if (console_output.line_open)
            put_char('\n');
    } catch (const BreakTyped&) {
        put_text("^C\n");
        flush_output();
        return;
    }
    put_text("Exiting to DOS...\n");
    flush_output();
}

std::string run_scripted_configuration(std::string_view input)
{
    use_script(input);
    begin_output_capture();
    run_configuration();
    std::string printed = end_output_capture();
    use_standard_input();
    return printed;
}
