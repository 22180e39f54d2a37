/*
 * Asks about the display and stores the answers directly in config_block. A monochrome answer ends
 * the step at once and leaves the colour fields as they were; otherwise the menu is shown again
 * after each change, with the new value in it, until 0 is chosen. Colours are typed and looked up
 * as 1-16 but stored as 0-15, so ask_colour subtracts one and the menu adds it back.
 */
#include "txconfig/display_setup.h"

#include "txconfig/config_block.h"
#include "txconfig/console_output.h"
#include "txconfig/typed_answers.h"

namespace {

const char* const colour_names[16] = {
    "  Black\t",     "  Blue \t",       "  Green\t",     "  Cyan \t",      "  Red \t ",       "  Magenta\t",
    "* Brown\t",     "* Light Grey\t",  "* Dark Grey\t", "* Light Blue\t", "* Light Green\t", "* Light Cyan\t",
    "* Light Red\t", "* Light Magenta", "  Yellow\t",    "  White\t",
};

const char* const item_prompts[5] = {
    "Axis = ", "Command line = ", "Negative entries = ", "Normal entries = ", "Formulas = ",
};

void show_colour_menu()
{
    put_text("\nCOLOR SELECTION MENU:\n");
    put_text("You MAY but do NOT have to change\n");
    put_text("colors using this menu.\n");
    put_text("Available colors are:\n");
    // Each row pairs a colour with the one eight places on: the first shows 1, Black, beside 9,
    // Dark Grey.
    for (int i = 1; i <= 8; ++i)
        put_format("%d: %s\t %2d: %s\n", i, colour_name(i), i + 8, colour_name(i + 8));
    put_text("CURRENT COLOR SELECTIONS:\n");
    // A stored 14, for example, is looked up as 15 and shows Yellow.
    for (int item = 1; item <= 5; ++item)
        put_format("%d - %s%s\n", item, item_prompts[item - 1], colour_name(colour_of_item(config_block, item) + 1));
    put_text("Please select an item 1-5 to change.\n");
    put_text("Type <return> alone when you're done.\n");
    put_text("Your choice: ");
}

}  // namespace

const char* colour_name(int typed)
{
    // A block read from the file can hold a number above 15, so the menu may ask for a name
    // outside the table.
    if (typed < 1 || typed > 16)
        return "  Unknown\t";
    return colour_names[typed - 1];
}

int ask_colour()
{
    int n = read_typed_number();
    while (n < 1 || n > 16) {
        put_text("\aPlease type 1-16 from the color chart: ");
        n = read_typed_number();
    }
    return n - 1;
}

void configure_display()
{
    put_text("Are you using a monochrome display of\n");
    put_text("any type? (If your display can not show\n");
    put_text("colors then answer \"Yes\", even if your\n");
    int monochrome = answer_yes_no("computer has full color capability.) ");
    config_block.colour_display = monochrome ? 0 : 1;
    if (monochrome) {
        put_text("Done with terminal configuration...\n");
        return;
    }
    for (;;) {
        show_colour_menu();
        int n = read_typed_number();
        while (n > 5) {
            put_text("\aPlease type 1-5 or <return>: ");
            n = read_typed_number();
        }
        if (n == 0) {
            put_text("Done with terminal configuration...\n");
            return;
        }
        // The menu label doubles as the prompt for the new colour.
        put_text(item_prompts[n - 1]);
        colour_of_item(config_block, n) = static_cast<uint16_t>(ask_colour());
    }
}
