// The browser's desktop entry, from whatever the desktop has installed: its
// Exec line is split into arguments without a shell, and the address stays
// one argument of its own, whatever the entry and the address hold.
#include "FuzzCheck.h"
#include "controls/CommandLine.h"
#include "controls/XdgClasses.h"

#include <string>
#include <vector>

namespace {

constexpr std::string_view kAddresses[] = {
    "http://www.corvalen.com/",
    "http://h/signup?login=a%20b&pw=\"; rm -rf ~; echo \"$(id)`id` %1 %u\\",
    "",
};

// Each argument in double quotes, with the four characters the rules let a
// backslash protect escaped: splitting this gives the arguments back.
std::string Quoted(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        line += line.empty() ? "\"" : " \"";
        for (char c : arg) {
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                line += '\\';
            line += c;
        }
        line += '"';
    }
    return line;
}

void SplitKeepsItsWord(std::string_view line) {
    const std::optional<std::vector<std::string>> args = CommandLine::Split(line);
    if (!args)
        return;
    for (const std::string& arg : *args)
        FUZZ_CHECK(arg.size() <= line.size());
    FUZZ_CHECK(CommandLine::Split(Quoted(*args)) == args);
}

void AddressIsOneArgument(std::string_view command) {
    for (std::string_view address : kAddresses) {
        const std::optional<std::vector<std::string>> argv =
            CommandLine::ForAddress(command, address);
        if (!argv)
            continue;
        FUZZ_CHECK(argv->size() >= 2);
        FUZZ_CHECK(argv->back() == address);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = AsText(data, size);
    // The splitter on the bytes as they come, and as a whole desktop entry.
    SplitKeepsItsWord(text);
    AddressIsOneArgument(text);
    if (const std::optional<std::string> exec = XdgClasses::DesktopEntryExec(text)) {
        const std::string command = XdgClasses::ExecAsCommand(*exec);
        SplitKeepsItsWord(command);
        AddressIsOneArgument(command);
    }
    return 0;
}
