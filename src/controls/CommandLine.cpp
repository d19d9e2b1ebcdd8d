/*
 * Turns a command line into an argument vector that runs without a shell. Split breaks a line into
 * arguments at spaces, tabs and double quotes. ForAddress cuts a browser command at its %1
 * placeholder, splits the part before it, and appends the address unchanged as the final argument.
 */
#include "controls/CommandLine.h"

namespace CommandLine {

std::optional<std::vector<std::string>> Split(std::string_view line) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            if (inArgument)
                args.push_back(std::move(current));
            current.clear();
            inArgument = false;
            continue;
        }
        // A quote does not start a new argument, so a"b c"d gives the single argument ab cd.
        inArgument = true;
        if (c != '"') {
            current += c;
            continue;
        }
        // Inside quotes, spaces and tabs are kept, and a closing quote ends only the quoted part.
        // A backslash before any character other than the four special ones stays literal, so
        // "a\b" gives a\b.
        for (++i;; ++i) {
            if (i == line.size())
                return std::nullopt; // the quote never closes
            const char q = line[i];
            if (q == '"')
                break;
            if (q == '\\' && i + 1 < line.size()) {
                const char next = line[i + 1];
                if (next == '"' || next == '`' || next == '$' || next == '\\') {
                    current += next;
                    ++i;
                    continue;
                }
            }
            current += q;
        }
    }
    if (inArgument)
        args.push_back(std::move(current));
    return args;
}

std::optional<std::vector<std::string>> ForAddress(std::string_view command,
                                                   std::string_view address) {
    // The quoted form is searched first. This makes the cut fall before its opening quote: for
    // firefox "%1" the head is "firefox ". With no placeholder, cut is npos and substr keeps the
    // whole command.
    size_t cut = command.find("\"%1\"");
    if (cut == std::string_view::npos)
        cut = command.find("%1");
    const std::string_view head = command.substr(0, cut);
    // What the line would be: the head, a space and the address.
    if (head.size() + 1 + address.size() + 1 > kMaxLength)
        return std::nullopt;
    std::optional<std::vector<std::string>> args = Split(head);
    // A head of blanks splits into no arguments, so no program is named.
    if (!args || args->empty())
        return std::nullopt;
    args->emplace_back(address);
    return args;
}

} // namespace CommandLine
