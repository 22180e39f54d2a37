// Running lp, lpstat and lpoptions: started without a shell, their answers
// read within a time limit.
#include "files/spooler_programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/path_search.h"

extern char** environ;

namespace {

constexpr const char* c_locale = "LC_ALL=C";
// How often a command that has closed its output is looked at until it
// has ended.
constexpr int reap_poll_ms = 5;

// A question's command line: the program, an option before the queue's, the
// queue's own option (joined to the name: "-pQUEUE", so that a name that
// begins with '-' can never be read as another option) and one after it.
struct QuestionCommand {
    SpoolerQuestion question;
    const char* program;
    const char* before;        // nullptr for none
    const char* queue_option;  // nullptr: the question names no queue
    const char* after;
};

const QuestionCommand question_commands[] = {
    {ask_default_queue, "lpstat", "-d", nullptr, nullptr},
    {ask_queue_attributes, "lpoptions", nullptr, "-p", nullptr},
    {ask_queue_options, "lpoptions", nullptr, "-p", "-l"},
    // lpstat acts on its options in order: -l first, so that -p is long.
    {ask_queue_status, "lpstat", "-l", "-p", nullptr},
};

long now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The environment of a spooler program: ours, with LC_ALL=C in place of
// any LC_ALL (LANGUAGE counts only when the locale is not C).
std::vector<char*> c_environment()
{
    std::vector<char*> env;
    for (char** e = environ; e != nullptr && *e != nullptr; e++)
        if (std::strncmp(*e, "LC_ALL=", 7) != 0)
            env.push_back(*e);
    env.push_back(const_cast<char*>(c_locale));
    env.push_back(nullptr);
    return env;
}

// Reads what the command prints until it closes its output or the
// deadline passes. True when the whole answer came in time.
bool read_answer(int fd, long deadline, std::string* answer)
{
    char buffer[4096];
    for (;;) {
        const long left = deadline - now_ms();
        if (left <= 0)
            return false;
        pollfd p = {fd, POLLIN, 0};
        const int r = poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return n == 0;
        const size_t room = spooler_answer_size - answer->size();
        answer->append(buffer, static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room);
    }
}

// Collects the command once it has ended; one that is still running at the
// deadline is stopped.
void end_command(pid_t pid, long deadline)
{
    for (;;) {
        const pid_t r = waitpid(pid, nullptr, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return;
        if (r == 0 && now_ms() >= deadline)
            break;
        poll(nullptr, 0, reap_poll_ms);
    }
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

bool find_print_spooler(char* path, int size)
{
    // The program search: never the current folder, which is the
    // document's and no place to pick up programs from.
    if (size <= 0)
        return false;
    return find_program("lp", path, static_cast<size_t>(size));
}

int spawn_spooler_program(const char* path, char* const argv[], int in, int out, int err, pid_t* pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    const int given[3] = {in, out, err};
    for (int target = 0; target < 3; target++) {
        if (given[target] >= 0)
            posix_spawn_file_actions_adddup2(&actions, given[target], target);
        else
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(&attr, flags);
    std::vector<char*> env = c_environment();
    const int rc = posix_spawn(pid, path, &actions, &attr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc;
}

bool ask_cups(void* context, SpoolerQuestion question, const char* queue, std::string* answer)
{
    const long deadline = *static_cast<const long*>(context);
    answer->clear();
    const QuestionCommand* command = nullptr;
    for (const QuestionCommand& c : question_commands)
        if (c.question == question)
            command = &c;
    if (command == nullptr || now_ms() >= deadline)
        return false;
    char path[program_path_size];
    if (!find_program(command->program, path, sizeof path))
        return false;

    std::string queue_argument;
    std::vector<char*> argv = {const_cast<char*>(command->program)};
    if (command->before != nullptr)
        argv.push_back(const_cast<char*>(command->before));
    if (command->queue_option != nullptr) {
        if (queue == nullptr)
            return false;
        queue_argument = std::string(command->queue_option) + queue;
        argv.push_back(queue_argument.data());
    }
    if (command->after != nullptr)
        argv.push_back(const_cast<char*>(command->after));
    argv.push_back(nullptr);

    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0)
        return false;
    pid_t pid = 0;
    const int rc = spawn_spooler_program(path, argv.data(), -1, p[1], p[1], &pid);
    close(p[1]);
    if (rc != 0) {
        close(p[0]);
        return false;
    }
    const bool whole = read_answer(p[0], deadline, answer);
    close(p[0]);
    end_command(pid, deadline);
    return whole;
}

SpoolerChoice ask_spooler_queue(SpoolerTarget target, const char* named_queue)
{
    long deadline = now_ms() + spooler_answer_ms;
    return choose_spooler_queue(target, named_queue, ask_cups, &deadline);
}
