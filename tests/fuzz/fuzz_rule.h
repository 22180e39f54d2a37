// The check of the fuzz targets that test a pure part on its own (those
// that start the whole program use fuzz_require, which also clears their
// scratch directory).
#pragma once
#include <cstdio>
#include <cstdlib>

// Stops the run (abort, so that libFuzzer and the sanitizers report it)
// when `ok` is false, naming the broken rule.
inline void require(bool ok, const char* rule)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz: broken rule: %s\n", rule);
    std::abort();
}
