#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the run with a message when a property does not hold; libFuzzer then
// saves the input as a crash reproducer.
#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)
