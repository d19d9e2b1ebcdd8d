#pragma once

#include <cstdio>
#include <memory>

// A C stream that is closed when it goes out of scope, for code that hands
// the stream to a C library.
struct StdioFileCloser {
    void operator()(FILE* f) const {
        if (f)
            std::fclose(f);
    }
};
using StdioFile = std::unique_ptr<FILE, StdioFileCloser>;
