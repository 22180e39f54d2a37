// The whole program's tests run many to a process: before each test the
// program is returned to the state the process starts with, and so are the
// working folder and the environment, which scenarios change (a run takes
// place in a folder of its own, with PATH naming only that folder).
//
// A state a test leaves behind that the resets do not reach would decide
// the outcome of whatever test runs next; CTest runs the tests shuffled
// (a new order each run, the seed in the log), so such a leak fails
// sooner or later instead of hiding.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "platform/headless_backend.h"

extern char** environ;

namespace {

struct ProcessStart {
    std::string folder;
    std::vector<std::string> environment;  // NAME=value
};

ProcessStart capture_process_start()
{
    ProcessStart start;
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr)
        throw std::runtime_error("cannot learn the working folder");
    start.folder = buffer;
    for (char** e = environ; *e != nullptr; e++)
        start.environment.emplace_back(*e);
    return start;
}

void restore_process_start(const ProcessStart& start)
{
    if (chdir(start.folder.c_str()) != 0)
        throw std::runtime_error("cannot go back to " + start.folder);
    clearenv();
    for (const std::string& entry : start.environment) {
        size_t equals = entry.find('=');
        if (equals != std::string::npos)
            setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
    }
}

class FreshProgramForEachTest : public testing::EmptyTestEventListener {
public:
    FreshProgramForEachTest() : start_(capture_process_start())
    {
    }

    void OnTestStart(const testing::TestInfo&) override
    {
        restore_process_start(start_);
        reset_program_state();
        // A test that starts no program of its own still finds a keyboard
        // with nothing typed and a screen of 80 columns.
        headless_install(80, false);
    }

private:
    ProcessStart start_;
};

const bool fresh_program_listener_installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshProgramForEachTest);
    return true;
}();

}  // namespace
