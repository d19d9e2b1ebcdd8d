#include "platform/TextFile.h"

#include "platform/FileError.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TextFile {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        size_t end = lf == std::string_view::npos ? text.size() : lf;
        size_t lineEnd = end;
        if (lf != std::string_view::npos && lineEnd > start && text[lineEnd - 1] == '\r')
            --lineEnd;
        lines.emplace_back(text.substr(start, lineEnd - start));
        start = end + 1;
    }
    return lines;
}

std::string ReadAll(const std::string& path, size_t maxBytes) {
    // Look before opening: opening a named pipe waits for a writer, and
    // opening a device can do things of its own.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        throw FileError::FromErrno(errno, path);
    if (!S_ISREG(info.st_mode))
        throw FileError(FileError::Cause::NotAFile, path);
    if (static_cast<uint64_t>(info.st_size) > maxBytes)
        throw FileError(FileError::Cause::TooLarge, path);

    // The name may have been replaced since: O_NONBLOCK keeps a pipe put in
    // its place from blocking the open, and the open file is checked again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw FileError::FromErrno(errno, path);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &info) != 0)
        throw FileError::FromErrno(errno, path);
    if (!S_ISREG(info.st_mode))
        throw FileError(FileError::Cause::NotAFile, path);

    // A file that grows while it is read is still held to the bound.
    std::string data;
    data.resize(std::min<uint64_t>(static_cast<uint64_t>(info.st_size), maxBytes) + 1);
    size_t used = 0;
    for (;;) {
        if (used == data.size()) {
            if (used > maxBytes)
                throw FileError(FileError::Cause::TooLarge, path);
            data.resize(std::min(data.size() * 2, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, data.data() + used, data.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::FromErrno(errno, path);
        }
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
    }
    if (used > maxBytes)
        throw FileError(FileError::Cause::TooLarge, path);
    data.resize(used);
    return data;
}

} // namespace TextFile
