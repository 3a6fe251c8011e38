#pragma once
// A harness check that holds beyond "no crash": a broken one aborts, so
// libFuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>

inline void Require(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "harness check failed: %s\n", what);
    std::abort();
}
