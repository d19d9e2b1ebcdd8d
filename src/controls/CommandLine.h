#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The fallback launch's command line, taken apart so that it runs without a
// shell and the address can never become more than one argument.
namespace CommandLine {

// The longest command line the fallback runs, with its terminating NUL.
inline constexpr size_t kMaxLength = 520;

// Splits a command line by the desktop-entry quoting rules: arguments are
// separated by spaces; double quotes enclose an argument, in which a
// backslash makes the next `"`, `` ` ``, `$` or `\` literal. None when a
// quote is left open.
std::optional<std::vector<std::string>> Split(std::string_view line);

// The browser's command for `address`. The command line is cut before its
// "%1" placeholder (before the opening quote when the placeholder stands in
// double quotes); without one it stays whole. The address follows as one
// argument of its own, whatever it holds. None when the line would not fit
// kMaxLength, cannot be split, or names no program.
std::optional<std::vector<std::string>> ForAddress(std::string_view command,
                                                   std::string_view address);

} // namespace CommandLine
