/*
 * Looks up the word processor and runs it in place of this process through execv, so coming back
 * to the caller at all means failure, with the reason in error.
 */
#include "spell/editor_restart.h"

#include "spell/program_paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

std::string find_editor(const std::string& own_dir, const char* path_value)
{
    return find_beside_or_on_path(editor_program_name, own_dir, path_value, true);
}

void restart_editor(const std::string& own_dir, const std::vector<std::string>& arguments, std::string& error)
{
    std::string program = find_editor(own_dir, std::getenv("PATH"));
    if (program.empty()) {
        error = "Cannot find quillet beside SPELL.EXE or along PATH.";
        return;
    }
    // Holds bare pointers into name, copies and end_of_options, so these strings must stay alive
    // and unchanged until execv.
    std::vector<char*> argv;
    std::string name = editor_program_name;
    argv.push_back(name.data());
    std::vector<std::string> copies = arguments;
    // A document named like an option ("-x") is still a document to quillet
    // after "--".
    std::string end_of_options = "--";
    // One such argument anywhere puts "--" before them all: {"a.txt", "-x"} becomes quillet --
    // a.txt -x.
    bool option_like = false;
    for (const std::string& argument : copies)
        option_like = option_like || argument.rfind('-', 0) == 0;
    if (option_like)
        argv.push_back(end_of_options.data());
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    error = "Cannot start " + program + ": " + std::strerror(errno) + ".";
}
