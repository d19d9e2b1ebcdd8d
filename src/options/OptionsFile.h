#pragma once

#include "options/Options.h"

#include <string>
#include <vector>

// options.ini: a small INI file, read with QSettings. A missing file is the
// defaults. A file with faults (unknown keys, values out of range, not a
// regular file) never stops the program: each faulty value keeps its
// default, and the faults are gathered into one message for the user.
namespace OptionsFile {

inline constexpr const char* kFileName = "options.ini";

struct Reading {
    Options options;
    std::vector<std::string> problems; // one per fault, in the order found

    // One message for all the faults, or empty when there are none.
    std::string Message(const std::string& displayName = kFileName) const;
};

// Never raises.
Reading Read(const std::string& path = kFileName);

// Replaces the file whole (atomically, forced to disk), with every option in
// it. Raises FileError naming `displayName`; the old file then stays whole.
void Write(const Options& options, const std::string& path = kFileName,
           const std::string& displayName = kFileName);

// What in `options` the file cannot hold (a text too long, a control
// character), in the words Read uses; empty when all is well. The Options
// dialog checks its values with it before OK.
std::vector<std::string> Check(const Options& options);

// The file's text, as Write writes it: groups, keys in a fixed order, text
// values quoted so that any character reads back as written.
std::string Format(const Options& options);

} // namespace OptionsFile
