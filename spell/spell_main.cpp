// SPELL.EXE: checks the spelling of a document handed over by the word
// processor, marks the questionable words and starts the word processor
// again on the marked copy, in this process's place.

#include "spell/dictionary_files.h"
#include "spell/document_parts.h"
#include "spell/editor_restart.h"
#include "spell/file_contents.h"
#include "spell/marked_file.h"
#include "spell/program_paths.h"
#include "spell/spell_arguments.h"
#include "spell/spelling_dictionary.h"
#include "spell/word_list_file.h"
#include "spell/word_marking.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Gives the user time to read a message before the word processor takes
// the screen again; only when someone is at a terminal.
void wait_for_enter()
{
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
        return;
    std::fputs("Press Enter to return to Quillet.", stdout);
    std::fflush(stdout);
    int c;
    do {
        c = std::getchar();
    } while (c != '\n' && c != EOF);
}

// Reports a failure and starts the word processor on the unchanged
// document, so that the user is back at it. Returns only when that failed.
int give_up(const std::string& own_dir, const SpellArguments& arguments, const std::string& why)
{
    std::fprintf(stderr, "SPELL: %s\nNo spelling check performed.\n", why.c_str());
    wait_for_enter();
    std::fflush(stdout);
    std::fflush(stderr);
    std::string error;
    restart_editor(own_dir, {arguments.document_name}, error);
    std::fprintf(stderr, "SPELL: %s\n", error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    SpellArguments arguments;
    std::string error;
    if (!parse_spell_arguments(argc, argv, arguments, error)) {
        std::fprintf(stderr, "SPELL: %s.\nUsage: SPELL.EXE -w<mark> document [name]\n", error.c_str());
        return 2;
    }
    std::string own_dir = own_directory();
    const char* path_value = std::getenv("PATH");

    std::printf("Checking spelling of %s...\n", arguments.document_name.c_str());
    std::fflush(stdout);

    std::string document;
    if (!read_file_contents(arguments.document_name, document, error))
        return give_up(own_dir, arguments, error);
    DocumentParts parts = split_document(document);
    if (!has_hand_off_trailer(parts.tail))
        return give_up(own_dir, arguments,
                       arguments.document_name + " was not handed over by Quillet's File Spelling command.");

    std::string main_list = find_main_word_list(own_dir, path_value);
    if (main_list.empty())
        return give_up(own_dir, arguments, "Cannot find the dictionary DICTNARY.SPL beside SPELL.EXE or along PATH.");
    std::vector<std::string> additions_lists = find_additions_word_lists(own_dir, main_list, path_value);
    if (!keep_added_words(main_list, additions_lists, error)) {
        std::fprintf(stderr, "SPELL: %s\n", error.c_str());
        wait_for_enter();
    }
    std::vector<std::string> accepted;
    if (!read_word_list(main_list, accepted, error))
        return give_up(own_dir, arguments, error);
    std::string user_list = kept_words_path(main_list);
    if (!user_list.empty() && is_readable_file(user_list) && !read_word_list(user_list, accepted, error))
        return give_up(own_dir, arguments, error);
    for (const std::string& additions : additions_lists)
        if (!read_word_list(additions, accepted, error))
            return give_up(own_dir, arguments, error);

    SpellingDictionary dictionary;
    std::string language = spelling_language(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    if (!open_spelling_dictionary(dictionary, hunspell_directories(own_dir), language, error))
        return give_up(own_dir, arguments, error);
    add_accepted_words(dictionary, accepted);

    MarkingResult marking = mark_questionable_words(parts.text, arguments.mark, [&dictionary](std::string_view word) {
        return is_questionable_word(dictionary, word);
    });
    close_spelling_dictionary(dictionary);

    marking.text.append(parts.tail);
    std::string marked_name = write_marked_file(arguments.document_name, marking.text, error);
    if (marked_name.empty())
        return give_up(own_dir, arguments, error);

    std::printf("%u questionable word%s.\n", marking.marked_words, marking.marked_words == 1 ? "" : "s");
    if (marking.unmarked_words != 0)
        std::printf("%u more left unmarked: a mark would have changed the line it stands on.\n",
                    marking.unmarked_words);
    std::fflush(stdout);

    restart_editor(own_dir, {marked_name, arguments.return_name}, error);
    ::unlink(marked_name.c_str());
    std::fprintf(stderr, "SPELL: %s\n", error.c_str());
    return 1;
}
