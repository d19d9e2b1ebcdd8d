/*
 * Compares two files byte by byte in 64 KiB blocks, after first requiring both to be regular files
 * of equal size; any stat, open or read failure answers false.
 */
#include "components/ftp/SameContent.h"

#include "platform/StdioFile.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

bool SameContent(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0 || !S_ISREG(sa.st_mode) ||
        !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size)
        return false;
    StdioFile fa(std::fopen(a.c_str(), "rb")), fb(std::fopen(b.c_str(), "rb"));
    if (!fa || !fb)
        return false;
    std::vector<char> ba(65536), bb(65536);
    for (;;) {
        const size_t na = std::fread(ba.data(), 1, ba.size(), fa.get());
        const size_t nb = std::fread(bb.data(), 1, bb.size(), fb.get());
        if (na != nb || std::memcmp(ba.data(), bb.data(), na) != 0)
            return false;
        // A short read ends the loop: the files are equal only when both reached end of file
        // without error; a size that is a multiple of the block, such as 65536, ends on a
        // zero-byte read.
        if (na < ba.size())
            return std::feof(fa.get()) && std::feof(fb.get()) && !std::ferror(fa.get()) &&
                   !std::ferror(fb.get());
    }
}
