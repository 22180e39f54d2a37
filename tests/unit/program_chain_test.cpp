// run_program: the program replaced by another in the same process, with
// the arguments exactly as given; the terminal handed back before and
// taken again after a failed switch. Each switch runs in a child process.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/program_chain.h"
#include "platform/program_exit.h"
#include "tests/support/temp_files.h"
#include "tests/support/test_helpers.h"

namespace {

std::string folder;
std::vector<std::string> hook_calls;

void exit_hook()
{
    hook_calls.push_back("exit");
    // Seen by the new program only when it ran before the switch.
    write_file(folder + "/restored", "yes");
}

void resume_hook()
{
    hook_calls.push_back("resume");
}

// A program that writes its arguments, NUL-separated, to `arguments` and
// ends with status 7.
std::string recording_program()
{
    std::string path = folder + "/record args";
    write_file(path, "#!/bin/sh\n"
                     "printf '%s\\0' \"$0\" \"$@\" > \"" +
                         folder +
                         "/arguments\"\n"
                         "[ -e \"" +
                         folder +
                         "/restored\" ] || exit 5\n"
                         "exit 7\n");
    chmod(path.c_str(), 0755);
    return path;
}

// Runs run_program in a child; its exit status (100 + 1 when run_program
// returned -1).
int status_of_switch(const std::string& path, std::vector<std::string> args)
{
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int r = run_program(path.c_str(), argv.data());
        _exit(100 + (r == -1 ? 1 : 0));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(ProgramChain, ArgumentsArriveExactlyAndTheTerminalIsHandedBackFirst)
{
    folder = scenario_temp_dir();
    program_exit_hook = exit_hook;
    program_resume_hook = resume_hook;
    std::string program = recording_program();
    std::string long_name(200, 'n');
    std::vector<std::string> args = {program, "-w\x10", "my letter.txt", "my letter.txt", long_name, ""};
    EXPECT_EQ(status_of_switch(program, args), 7) << "5: the terminal was not handed back first";
    std::vector<std::string> got = split_nul(read_file(folder + "/arguments"));
    EXPECT_EQ(got, args) << "no argument is split, cut or dropped";
}

TEST(ProgramChain, FailuresReturnMinusOneAndKeepTheProgram)
{
    folder = scenario_temp_dir();
    program_exit_hook = exit_hook;
    program_resume_hook = resume_hook;

    // Found out before anything is given up: the terminal stays.
    std::string not_executable = folder + "/plain";
    write_file(not_executable, "#!/bin/sh\nexit 7\n");
    chmod(not_executable.c_str(), 0644);
    for (const std::string& path : {folder + "/missing", not_executable, folder, std::string()}) {
        char name[] = "x";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(run_program(path.c_str(), argv), -1) << path;
    }
    EXPECT_TRUE(hook_calls.empty());

    // A file the system cannot start although it may be run: the terminal
    // was handed back and is taken again.
    std::string garbage = folder + "/garbage";
    write_file(garbage, "not a program\n");
    chmod(garbage.c_str(), 0755);
    char name[] = "garbage";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(run_program(garbage.c_str(), argv), -1);
    EXPECT_EQ(hook_calls, (std::vector<std::string>{"exit", "resume"}));

    // No arguments at all is refused as well.
    hook_calls.clear();
    char* none[] = {nullptr};
    EXPECT_EQ(run_program(recording_program().c_str(), none), -1);
    EXPECT_TRUE(hook_calls.empty());
}
