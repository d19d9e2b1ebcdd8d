#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Text as the program's files hold it: 8-bit, lines ended by CR LF on disk.
namespace TextFile {

// Splits text into lines. LF ends a line and a CR right before it is
// dropped; a lone CR stays part of the line. A last line without a line end
// counts; text that ends with a line end has no empty line after it.
std::vector<std::string> SplitLines(std::string_view text);

// The most that ReadAll takes from a file. The program's own files are a few
// KB; a bound keeps a file that never ends (a link to /dev/zero) from
// filling the memory.
inline constexpr size_t kMaxFileBytes = size_t{1} << 20;

// Reads a whole regular file as bytes; links are followed. Anything else
// under the name (a named pipe, a device, a folder) and a file larger than
// `maxBytes` raise FileError like a missing file does, with the name as
// given, and without waiting: a named pipe with no writer does not block.
std::string ReadAll(const std::string& path, size_t maxBytes = kMaxFileBytes);

} // namespace TextFile
