/*
 * Runs the printer menu on the shared config_block. Each pass prints the current settings, takes a
 * choice and edits one field in place, so the next pass shows the result; a choice of 0 returns.
 * The block goes to the file only after this step, so input that ends midway leaves the file as it
 * was.
 */
#include "txconfig/printer_setup.h"

#include <cstdint>

#include "txconfig/config_block.h"
#include "txconfig/console_output.h"
#include "txconfig/hex_codes.h"
#include "txconfig/typed_answers.h"

namespace {

const char* const product_name = "Tabulex";

void show_printer_settings()
{
    put_text("\nCurrent Printer Configuration:\n");
    // The stored word is shown as signed: 80 prints as 80, but 0xFFFF prints as -1.
    put_format("\n1 - Printer width (decimal) = %d",
               static_cast<int>(static_cast<int16_t>(config_block.printer_width)));
    put_text("\n2 - Initialization string = ");
    // sizeof gives 20, the length of the array, which bounds the printing when no zero byte ends
    // the string.
    show_code_string(config_block.printer_init, sizeof config_block.printer_init);
    put_text("\n3 - Deinitialization string = ");
    show_code_string(config_block.printer_deinit, sizeof config_block.printer_deinit);
    put_text("\n\nPlease select one of the above to\n");
    put_text("change, or just <return> when finished.\n");
    put_text("Your choice: ");
}

}  // namespace

void configure_printer()
{
    put_format("\nNow let's configure %s for your\n", product_name);
    put_text("printer.  In addition to line width,\n");
    put_text("you may specify a sequence of hex codes\n");
    put_text("to be sent to your printer before and\n");
    put_format("after printing a %s file.  For\n", product_name);
    put_text("example, you may wish to select\n");
    put_format("condensed type for %s data files to\n", product_name);
    put_text("to fit more of the worksheet on a\n");
    put_text("single page.\n\n");
    for (;;) {
        show_printer_settings();
        switch (read_typed_number()) {
        case 0: put_text("Done with printer configuration...\n"); return;
        case 1:
            put_text("Printer width = ");
            config_block.printer_width = read_typed_number();
            break;
        // The capacity of 20 includes the terminating zero, so up to 19 codes can be entered for
        // either string, which is also all that the file holds of the second one.
        case 2: enter_hex_string("Initialization string", config_block.printer_init, code_string_capacity); break;
        case 3: enter_hex_string("Deinitialization string", config_block.printer_deinit, code_string_capacity); break;
        default: put_text("\aPlease type 1-3 only!"); break;
        }
    }
}
