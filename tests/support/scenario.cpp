/*
 * Runs the program on the headless screen with scripted keys and reads back what it leaves there.
 * key_script turns a script into key codes, with size changes as negative numbers, and
 * queue_script hands them to the backend in order. run_scenario prepares a folder, installs the
 * backend, queues the script and calls program_main; scenario_start makes the same preparations
 * but stops after startup_prepare, leaving scenario_queue and scenario_run_loop to go on. Used-up
 * input and program exit arrive as exceptions, after which scenario_snapshot copies the screen.
 * Working directory, environment and run_directory are shared by the process, so runs cannot
 * overlap.
 */
#include "tests/support/scenario.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

#include "app/main_loop.h"
#include "platform/device.h"
#include "platform/headless_backend.h"
#include "platform/key_input.h"
#include "platform/program_exit.h"
#include "platform/setup_record.h"
#include "platform/unicode.h"
#include "text/line_store.h"

namespace {

const std::map<std::string, int>& named_keys()
{
    // The last entry serves the script's <<>, whose name is a single '<'.
    static const std::map<std::string, int> names = {
        {"Esc", key::esc},
        {"Enter", key::enter},
        {"C-Enter", key::ctrl_enter},
        {"Bksp", key::bksp},
        {"Tab", key::tab},
        {"BkTab", key::bktab},
        {"Del", key::del},
        {"Ins", key::ins},
        {"Up", key::up},
        {"Down", key::down},
        {"Left", key::left},
        {"Right", key::right},
        {"PgUp", key::pgup},
        {"PgDn", key::pgdn},
        {"Home", key::home},
        {"End", key::end},
        {"C-PgUp", key::ctrl_pgup},
        {"C-PgDn", key::ctrl_pgdn},
        {"C-Home", key::ctrl_home},
        {"C-End", key::ctrl_end},
        {"C-Left", key::ctrl_left},
        {"C-Right", key::ctrl_right},
        {"<", '<'},
    };
    return names;
}

// PC scan codes of the letters, for Alt-letter keys.
int alt_scan_code(char letter)
{
    // A letter's code is its row's first code plus its place in the row: 'D' is third in the
    // second row, so 0x1E + 2 = 0x20. Only capitals are found.
    static const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int starts[] = {0x10, 0x1E, 0x2C};
    for (int r = 0; r < 3; r++) {
        const char* p = std::strchr(rows[r], letter);
        if (p)
            return starts[r] + static_cast<int>(p - rows[r]);
    }
    return -1;
}

int parse_key_name(const std::string& name)
{
    auto& names = named_keys();
    auto it = names.find(name);
    if (it != names.end())
        return it->second;
    // atoi gives 0 for a name without a number, which fails the range check and falls through to
    // the later forms.
    if (name.size() >= 2 && name[0] == 'F') {
        int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 10)
            return key::f1 + n - 1;
    }
    if (name.size() >= 4 && name.compare(0, 3, "S-F") == 0) {
        int n = std::atoi(name.c_str() + 3);
        if (n >= 1 && n <= 10)
            return key::shift_f1 + n - 1;
    }
    // Control codes count from 1 for A, so C-C is 3. Longer names such as C-Up never get here, as
    // the table has been searched first.
    if (name.size() == 3 && name.compare(0, 2, "C-") == 0 && name[2] >= 'A' && name[2] <= 'Z')
        return name[2] - 'A' + 1;
    if (name.size() == 5 && name.compare(0, 4, "Alt-") == 0) {
        int scan = alt_scan_code(name[4]);
        // Alt keys are the scan code with bit 7 set: Alt-A is 0x80 | 0x1E = 0x9E.
        if (scan > 0)
            return 0x80 | scan;
    }
    if (name.size() > 2 && name.compare(0, 2, "0x") == 0)
        return static_cast<int>(std::strtol(name.c_str() + 2, nullptr, 16));
    // A misspelt key stops the test instead of being typed as text.
    throw std::invalid_argument("unknown key name <" + name + ">");
}

void install_run_directory(const ScenarioOptions& options, std::string* directory)
{
    *directory = options.directory.empty() ? scenario_temp_dir() : options.directory;
    if (chdir(directory->c_str()) != 0)
        throw std::runtime_error("cannot enter " + *directory);
    // Only the run's own folder is searched for the program's files.
    setenv("PATH", directory->c_str(), 1);
    // The user's own places lie inside the run's folder too, never in the
    // home of whoever runs the tests.
    setenv("XDG_CONFIG_HOME", (*directory + "/user-config").c_str(), 1);
    setenv("XDG_DATA_HOME", (*directory + "/user-data").c_str(), 1);
    // The folder and the environment are set by now; only the QL.OVL is left out.
    if (options.no_overlay_file)
        return;
    std::string image;
    if (options.with_overlay) {
        // QUILLET_BIN_DIR in the environment takes precedence over the folder compiled in.
        const char* bin = std::getenv("QUILLET_BIN_DIR");
        std::string path = std::string(bin ? bin : QUILLET_BIN_DIR) + "/QL.OVL";
        image = read_file(path);
        // read_file gives an empty string for a file it cannot open, so this catches a missing
        // QL.OVL as well as one that is too short.
        if (image.size() < 850)
            throw std::runtime_error("no built QL.OVL at " + path);
    } else {
        SetupRecord r = default_setup_record();
        image.assign(240, '\0');
        image.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    SetupRecord r;
    // The settings record is the last sizeof r bytes of the image, in the built file and the bare
    // one alike. It is copied out and back because bytes in a string promise no alignment for the
    // struct.
    std::memcpy(&r, image.data() + image.size() - sizeof r, sizeof r);
    // The built QL.OVL ships without a record; the run gets the defaults in
    // its place, so that the menu delay below takes effect.
    if (std::memcmp(r.signature, "QL1.04", sizeof r.signature) != 0)
        r = default_setup_record();
    r.menu_delay = options.menu_delay;
    std::memcpy(image.data() + image.size() - sizeof r, &r, sizeof r);
    write_file(*directory + "/QL.OVL", image);
}

// The folder of the latest run, set by install_run_directory and reported by scenario_snapshot.
std::string run_directory;

// Queues a script's keys and size changes in their order.
void queue_script(const std::string& script)
{
    for (int code : key_script(script)) {
        // Undoes key_script's packing: -100040 gives 100 columns and 40 rows. The rows must stay
        // below 1000 or they spill into the columns.
        if (code < 0)
            headless_queue_resize(-code / 1000, -code % 1000);
        else
            headless_queue_keys({code});
    }
}

}  // namespace

std::vector<int> key_script(const std::string& script)
{
    std::vector<int> keys;
    for (size_t i = 0; i < script.size(); i++) {
        char c = script[i];
        if (c == '<') {
            // The search skips the first character of the name, so a name is never empty.
            size_t close = script.find('>', i + 2);
            if (close == std::string::npos)
                throw std::invalid_argument("unterminated <key> in script");
            const std::string name = script.substr(i + 1, close - i - 1);
            int columns = 0;
            int rows = 0;
            // Both numbers must be read for this to count as a size; anything else is looked up as
            // a key.
            if (std::sscanf(name.c_str(), "Size %dx%d", &columns, &rows) == 2)
                keys.push_back(-(columns * 1000 + rows));
            else
                keys.push_back(parse_key_name(name));
            // Leaves i on the '>', and the loop's own step moves past it.
            i = close;
        } else {
            const Utf8Char u = utf8_decode(reinterpret_cast<const uint8_t*>(script.data()) + i, script.size() - i);
            if (u.status == Utf8Status::valid && u.length > 1) {
                keys.push_back(char_key(u.code_point));
                // The loop adds the last step itself, so a two-byte character moves i on by one
                // here.
                i += static_cast<size_t>(u.length) - 1;
            } else {
                // ASCII and bytes that form no valid UTF-8 go in by value. Without the unsigned
                // cast a byte from 0x80 up would be negative and pass for a size change.
                keys.push_back(static_cast<unsigned char>(c));
            }
        }
    }
    return keys;
}

ScenarioResult scenario_snapshot()
{
    ScenarioResult r{};
    const int w = screen_width();
    for (int row = 0; row < screen_height(); row++) {
        std::string text;
        std::vector<uint8_t> attrs;
        std::vector<uint8_t> bytes;
        for (int col = 0; col < w; col++) {
            const size_t before = text.size();
            append_cell_text(&text, grid_cells[row][col]);
            // How much the row's text grew for this cell. reversed() adds these up to find a
            // column's text, since bytes and columns differ beyond ASCII.
            bytes.push_back(static_cast<uint8_t>(text.size() - before));
            attrs.push_back(cell_attribute(grid_cells[row][col]));
        }
        r.rows.push_back(text);
        r.attributes.push_back(attrs);
        r.cell_bytes.push_back(bytes);
    }
    r.cursor_row = cursor_row + 1;
    r.cursor_column = cursor_col + 1;
    r.bells = headless_bell_count();
    r.directory = run_directory;
    return r;
}

ScenarioResult run_scenario(const ScenarioOptions& options, const std::string& script)
{
    install_run_directory(options, &run_directory);
    headless_install(options.columns, options.colour, options.rows);
    // Must be on before the program starts, as the exit status is taken from the ProgramExit
    // caught below.
    program_exit_throws = true;
    queue_script(script);
    std::vector<std::string> args = {"quillet"};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change from here until
    // program_main is done. The closing null is not counted in argc.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    bool exited = false;
    int status = 0;
    try {
        program_main(static_cast<int>(args.size()), argv.data());
    } catch (const HeadlessInputExhausted&) {
    } catch (const ProgramExit& e) {
        exited = true;
        status = e.status;
    }
    // Taken after the catch, so the screen is the one the program left, however the run ended.
    ScenarioResult r = scenario_snapshot();
    r.exited = exited;
    r.exit_status = status;
    return r;
}

// Queues no keys and passes on no options.args. Exceptions from start-up are not caught here and
// reach the test.
void scenario_start(const ScenarioOptions& options)
{
    install_run_directory(options, &run_directory);
    headless_install(options.columns, options.colour, options.rows);
    program_exit_throws = true;
    startup_prepare();
}

void scenario_queue(const std::string& script)
{
    queue_script(script);
}

ScenarioResult scenario_run_loop()
{
    // Nothing is installed anew, so the loop works on the screen, document and keys left by
    // scenario_start and scenario_queue.
    bool exited = false;
    int status = 0;
    try {
        main_loop();
    } catch (const HeadlessInputExhausted&) {
    } catch (const ProgramExit& e) {
        exited = true;
        status = e.status;
    }
    ScenarioResult r = scenario_snapshot();
    r.exited = exited;
    r.exit_status = status;
    return r;
}

std::vector<std::string> document_lines()
{
    std::vector<std::string> lines;
    // Follows the links from first_line to the null at the end; without any line the result is
    // empty.
    for (LineRecord* l = first_line; l; l = l->next)
        lines.emplace_back(line_string(l));
    return lines;
}
