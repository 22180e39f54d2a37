// The name SPELL.EXE gives the marked copy of a document that it hands back
// to the word processor: the prefix, as many random letters and digits as
// mkstemps puts in place of its XXXXXX, then the suffix ("SPLa8Zq0x.TMP").
//
// Both programs need it and neither links any code of the other: the
// checker builds its mkstemps template from it, and the word processor
// recognises by it the one file it may delete when the checker starts it
// again (a document named first on a command line of two names must never
// be taken for it). So this header holds constants only. It lives with the
// checker because the checker makes the name; the word processor only reads
// it.
#pragma once

inline constexpr char marked_copy_prefix[] = "SPL";
inline constexpr int marked_copy_random_length = 6;
inline constexpr char marked_copy_suffix[] = ".TMP";
