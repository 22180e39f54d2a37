// SPELL.EXE itself, run as the word processor runs it, with a stand-in
// quillet beside it that records how it was started and what it was given.

#include "spell/marked_file.h"
#include "spell_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Writes its argument count, each argument, and the contents of the file
// named by its first argument into the directory "run" beside itself.
const char fake_quillet[] = "#!/bin/sh\n"
                            "log=\"${0%/*}/run\"\n"
                            "mkdir \"$log\" || exit 9\n"
                            "printf '%s' \"$#\" > \"$log/argc\"\n"
                            "i=0\n"
                            "for a in \"$@\"; do i=$((i+1)); printf '%s' \"$a\" > \"$log/arg$i\"; done\n"
                            "if [ \"$#\" -ge 1 ] && [ -f \"$1\" ]; then cat -- \"$1\" > \"$log/received\"; fi\n";

constexpr unsigned run_time_limit_seconds = 20;

// Bounds the address space of the process and what it executes. Left out
// under AddressSanitizer, which maps far more address space than any bound
// that would still protect the machine.
void limit_memory()
{
#ifndef __SANITIZE_ADDRESS__
    constexpr rlim_t limit = rlim_t{1} << 31;
    struct rlimit memory = {limit, limit};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
}

struct RunResult {
    int status = -1;  // exit status, -1 when killed
    std::string out, err;
};

struct SpellProgram : ::testing::Test {
    ScratchDirectory scratch;
    std::string bin = scratch.path + "/bin dir";  // SPELL.EXE, DICTNARY.SPL, quillet
    std::string docs = scratch.path + "/my docs";
    std::string system_path = "/usr/bin:/bin";
    std::string document = "my docs/my letter.txt";  // relative to scratch.path

    void SetUp() override
    {
        fs::create_directory(bin);
        fs::create_directory(docs);
        fs::copy_file(SPELL_EXE_PATH, bin + "/SPELL.EXE");
        fs::copy_file(SPELL_WORD_LIST_PATH, bin + "/DICTNARY.SPL");
        install_fake_quillet(bin);
    }

    static void install_fake_quillet(const std::string& dir)
    {
        write_whole_file(dir + "/quillet", fake_quillet);
        ::chmod((dir + "/quillet").c_str(), 0755);
    }

    // Runs bin/SPELL.EXE in scratch.path with the given arguments and PATH.
    RunResult run(const std::vector<std::string>& arguments, const std::string& path_value)
    {
        std::string out_file = scratch.path + "/stdout", err_file = scratch.path + "/stderr";
        std::string program = bin + "/SPELL.EXE";
        std::vector<std::string> args = {program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string path_entry = "PATH=" + path_value;
        char* envp[] = {path_entry.data(), nullptr};

        pid_t pid = ::fork();
        if (pid == 0) {
            int in = ::open("/dev/null", O_RDONLY);
            int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || err < 0 || ::chdir(scratch.path.c_str()) != 0)
                ::_exit(126);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            // A checker that hangs is killed instead of hanging the test
            // (the alarm outlives execve), and one that reads without end
            // runs out of memory long before the machine does.
            ::alarm(run_time_limit_seconds);
            limit_memory();
            ::execve(program.c_str(), argv.data(), envp);
            ::_exit(127);
        }
        RunResult result;
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status))
            result.status = WEXITSTATUS(status);
        result.out = read_whole_file(out_file);
        result.err = read_whole_file(err_file);
        return result;
    }

    RunResult hand_over(const std::string& contents)
    {
        write_whole_file(scratch.path + "/" + document, contents);
        return run({"-w\x10", document, document}, system_path);
    }

    // The arguments the stand-in quillet in dir was started with.
    static std::vector<std::string> quillet_arguments(const std::string& dir)
    {
        std::string log = dir + "/run";
        if (!file_exists(log + "/argc"))
            return {"(not started)"};
        int count = std::stoi(read_whole_file(log + "/argc"));
        std::vector<std::string> args;
        for (int k = 1; k <= count; ++k)
            args.push_back(read_whole_file(log + "/arg" + std::to_string(k)));
        return args;
    }

    std::vector<std::string> files_in_docs() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(docs))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(SpellProgram, MarksTheDocumentAndStartsQuilletOnTheMarkedCopy)
{
    std::string text = "Teh quick brown fox\r\n\\<recieve\\> don't 1990 txconfig\r\n\r\n";
    std::string original = handed_over_document(text);
    RunResult result = hand_over(original);
    ASSERT_EQ(result.status, 0) << result.err;

    std::vector<std::string> args = quillet_arguments(bin);
    ASSERT_EQ(args.size(), 2u) << args[0];
    const std::string& marked = args[0];
    EXPECT_EQ(args[1], document);
    EXPECT_EQ(marked.substr(0, 11), "my docs/SPL");
    EXPECT_EQ(marked.substr(marked.size() - 4), ".TMP");
    EXPECT_LE(marked.size(), editor_name_limit);

    std::string expected =
        handed_over_document(with_marks("@Teh quick brown fox\r\n\\<@recieve\\> don't 1990 txconfig\r\n\r\n"));
    EXPECT_EQ(read_whole_file(bin + "/run/received"), expected);
    EXPECT_EQ(read_whole_file(scratch.path + "/" + marked), expected);
    EXPECT_EQ(read_whole_file(scratch.path + "/" + document), original);

    EXPECT_NE(result.out.find("Checking spelling of my docs/my letter.txt..."), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("2 questionable words."), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
}

// A UTF-8 document is checked a character a sequence: a word of any script
// is questioned whole, the typographic apostrophe belongs to its word, the
// marks go before the words' first bytes, and the copy stays UTF-8.
TEST_F(SpellProgram, MarksTheWordsOfAUtf8Document)
{
    std::string text =
        "The caf\xC3\xA9 \xE2\x80\x9Chello\xE2\x80\x9D don\xE2\x80\x99t teh \xE6\x97\xA5\xE6\x9C\xAC\r\n";
    RunResult result = hand_over(handed_over_document(text));
    ASSERT_EQ(result.status, 0) << result.err;
    std::string expected = handed_over_document(with_marks(
        "The @caf\xC3\xA9 \xE2\x80\x9Chello\xE2\x80\x9D don\xE2\x80\x99t @teh @\xE6\x97\xA5\xE6\x9C\xAC\r\n"));
    EXPECT_EQ(read_whole_file(bin + "/run/received"), expected);
    EXPECT_NE(result.out.find("3 questionable words."), std::string::npos) << result.out;
}

TEST_F(SpellProgram, CleanDocumentComesBackUnmarked)
{
    std::string original = handed_over_document("All is well.\r\n");
    RunResult result = hand_over(original);
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> args = quillet_arguments(bin);
    ASSERT_EQ(args.size(), 2u) << args[0];
    EXPECT_EQ(args[1], document);
    EXPECT_EQ(read_whole_file(bin + "/run/received"), original);
    EXPECT_NE(result.out.find("0 questionable words."), std::string::npos) << result.out;
}

TEST_F(SpellProgram, AdditionsBesideTheProgramAreAccepted)
{
    std::string text = "zorblax frimble\r\n";
    write_whole_file(bin + "/ADDDICT.SPL", "zorblax\r\nfrimble\r\n");
    ASSERT_EQ(hand_over(handed_over_document(text)).status, 0);
    EXPECT_EQ(read_whole_file(bin + "/run/received"), handed_over_document(text));

    // The words were kept in the user's list too; without both lists they
    // are questioned.
    fs::remove_all(bin + "/run");
    fs::remove(bin + "/ADDDICT.SPL");
    ASSERT_EQ(hand_over(handed_over_document(text)).status, 0);
    EXPECT_EQ(read_whole_file(bin + "/run/received"), handed_over_document(text));

    fs::remove_all(bin + "/run");
    fs::remove(bin + "/USERDICT.SPL");
    ASSERT_EQ(hand_over(handed_over_document(text)).status, 0);
    EXPECT_EQ(read_whole_file(bin + "/run/received"), handed_over_document(with_marks("@zorblax @frimble\r\n")));
}

// Three correction runs, words added in the first two: the word processor
// empties ADDDICT.SPL (here in the current directory, as it finds no
// DICTNARY.SPL) at each run's first addition, yet the third run questions
// neither word. The checker keeps them in USERDICT.SPL beside its DICTNARY.SPL.
TEST_F(SpellProgram, WordsAddedInEarlierRunsAreNotQuestionedAgain)
{
    std::string text = "The lazzy frimble\r\n";
    std::string additions = scratch.path + "/ADDDICT.SPL";
    auto check = [&](const char* run) {
        SCOPED_TRACE(run);
        fs::remove_all(bin + "/run");
        RunResult result = hand_over(handed_over_document(text));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        return read_whole_file(bin + "/run/received");
    };

    EXPECT_EQ(check("run 1"), handed_over_document(with_marks("The @lazzy @frimble\r\n")));
    write_whole_file(additions, "lazzy\r\n");  // run 1 adds lazzy
    EXPECT_EQ(check("run 2"), handed_over_document(with_marks("The lazzy @frimble\r\n")));
    write_whole_file(additions, "frimble\r\n");  // run 2's first addition empties the file
    EXPECT_EQ(check("run 3"), handed_over_document(text));
    EXPECT_EQ(read_whole_file(bin + "/USERDICT.SPL"), "lazzy\nfrimble\n");
}

// A user list that cannot be written is reported; the check goes on and the
// words of ADDDICT.SPL, left as they were, still count.
TEST_F(SpellProgram, UserListThatCannotBeWrittenIsReported)
{
    fs::create_directory(bin + "/USERDICT.SPL");
    write_whole_file(scratch.path + "/ADDDICT.SPL", "lazzy\r\n");
    RunResult result = hand_over(handed_over_document("lazzy\r\n"));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("SPELL: Cannot keep the added words in"), std::string::npos) << result.err;
    EXPECT_EQ(read_whole_file(bin + "/run/received"), handed_over_document("lazzy\r\n"));
    EXPECT_EQ(read_whole_file(scratch.path + "/ADDDICT.SPL"), "lazzy\r\n");
}

TEST_F(SpellProgram, QuilletAlongPathWhenNotBeside)
{
    std::string elsewhere = scratch.path + "/elsewhere";
    fs::create_directory(elsewhere);
    fs::remove(bin + "/quillet");
    install_fake_quillet(elsewhere);
    write_whole_file(scratch.path + "/" + document, handed_over_document("teh\r\n"));
    RunResult result = run({"-w\x10", document, document}, elsewhere + ":" + system_path);
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> args = quillet_arguments(elsewhere);
    ASSERT_EQ(args.size(), 2u) << args[0];
    EXPECT_EQ(args[1], document);
}

TEST_F(SpellProgram, FailuresRestartQuilletOnTheDocumentAlone)
{
    struct Failure {
        const char* what;
        const char* message;  // part of what SPELL.EXE says
    };
    for (Failure f : {Failure{"document missing", "Cannot open my docs/my letter.txt"},
                      Failure{"no hand-off trailer", "was not handed over"},
                      Failure{"ordinary trailer", "was not handed over"}, Failure{"no DICTNARY.SPL", "DICTNARY.SPL"}}) {
        SCOPED_TRACE(f.what);
        fs::remove_all(bin + "/run");
        fs::remove_all(docs);
        fs::create_directory(docs);
        fs::copy_file(SPELL_WORD_LIST_PATH, bin + "/DICTNARY.SPL", fs::copy_options::overwrite_existing);
        std::string what = f.what;
        std::string doc_path = scratch.path + "/" + document;
        if (what == "no hand-off trailer")
            write_whole_file(doc_path, "teh\r\n\x1A");
        if (what == "ordinary trailer")
            write_whole_file(doc_path, "teh\r\n\x1A" + settings_record(0));
        if (what == "no DICTNARY.SPL") {
            write_whole_file(doc_path, handed_over_document("teh\r\n"));
            fs::remove(bin + "/DICTNARY.SPL");
        }

        RunResult result = run({"-w\x10", document, document}, system_path);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find(f.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("No spelling check performed."), std::string::npos) << result.err;
        EXPECT_EQ(quillet_arguments(bin), std::vector<std::string>{document});
        // Nothing but the document (if it was there) is left in its directory.
        std::vector<std::string> left = files_in_docs();
        EXPECT_LE(left.size(), 1u);
        if (!left.empty()) {
            EXPECT_EQ(left[0], "my letter.txt");
        }
    }
}

TEST_F(SpellProgram, InputThatIsNotARegularFileIsRefusedAtOnce)
{
    // A FIFO nobody writes to would block the open; /dev/zero never ends.
    std::string fifo = scratch.path + "/my docs/pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (std::string input : {std::string("/dev/zero"), std::string("my docs/pipe.txt")}) {
        SCOPED_TRACE(input);
        fs::remove_all(bin + "/run");
        RunResult result = run({"-w\x10", input, input}, system_path);
        EXPECT_EQ(result.status, 0) << "killed or failed: " << result.err;
        EXPECT_NE(result.err.find("Cannot read " + input + ": Not a regular file."), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("No spelling check performed."), std::string::npos) << result.err;
        EXPECT_EQ(quillet_arguments(bin), std::vector<std::string>{input});
    }
}

TEST_F(SpellProgram, QuilletIsNotTakenFromTheCurrentDirectoryForAnEmptyPathEntry)
{
    // No quillet beside SPELL.EXE; one planted in the current directory.
    fs::remove(bin + "/quillet");
    install_fake_quillet(scratch.path);
    write_whole_file(scratch.path + "/" + document, handed_over_document("teh\r\n"));
    for (std::string path_value : {":" + system_path, system_path + ":", system_path + "::/nowhere"}) {
        SCOPED_TRACE(path_value);
        RunResult result = run({"-w\x10", document, document}, path_value);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("Cannot find quillet"), std::string::npos) << result.err;
        EXPECT_FALSE(file_exists(scratch.path + "/run")) << "the planted quillet ran";
    }
    // A PATH that names the directory itself leads there.
    RunResult result = run({"-w\x10", document, document}, ".:" + system_path);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(quillet_arguments(scratch.path).size(), 2u);
}

TEST_F(SpellProgram, LongDocumentNamesComeBackWholeBesideTheDocument)
{
    // Far longer than the 59 characters DOS names had.
    std::string deep = "my docs/" + std::string(90, 'd');
    fs::create_directories(scratch.path + "/" + deep);
    std::string name = deep + "/" + std::string(80, 'n') + ".txt";
    write_whole_file(scratch.path + "/" + name, handed_over_document("teh\r\n"));
    RunResult result = run({"-w\x10", name, name}, system_path);
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> args = quillet_arguments(bin);
    ASSERT_EQ(args.size(), 2u) << args[0];
    EXPECT_EQ(args[0].substr(0, deep.size() + 4), deep + "/SPL");
    EXPECT_EQ(args[1], name);
}

TEST_F(SpellProgram, ArgumentErrorsEndWithUsage)
{
    write_whole_file(scratch.path + "/" + document, handed_over_document("teh\r\n"));
    for (std::vector<std::string> args :
         {std::vector<std::string>{}, std::vector<std::string>{"-w\x10"}, std::vector<std::string>{document, document},
          std::vector<std::string>{"-w", document, document},
          std::vector<std::string>{"-w\x10", document, document, "x"}}) {
        RunResult result = run(args, system_path);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("Usage: SPELL.EXE -w<mark> document [name]"), std::string::npos) << result.err;
        EXPECT_FALSE(file_exists(bin + "/run"));
    }
}

TEST_F(SpellProgram, NoQuilletToStartLeavesNoMarkedFile)
{
    fs::remove(bin + "/quillet");
    RunResult result = hand_over(handed_over_document("teh\r\n"));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Cannot find quillet"), std::string::npos) << result.err;
    EXPECT_EQ(files_in_docs(), std::vector<std::string>{"my letter.txt"});
}

}  // namespace
