#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

// A broken property is a crash, so that libFuzzer keeps the input and the replay fails.
inline void require(bool holds, const char* property)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

}  // namespace fuzzing
