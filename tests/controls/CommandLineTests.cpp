// The fallback launch's command line: from a desktop entry's Exec line and an
// address to the arguments of the program that is started.

#include "controls/CommandLine.h"
#include "controls/XdgClasses.h"

#include <gmock/gmock.h>

namespace {

using Args = std::vector<std::string>;

// An empty `args` means the line is refused.
struct SplitCase {
    const char* name;
    std::string line;
    std::optional<Args> args;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, FollowsTheDesktopEntryQuotingRules) {
    // Optionals are compared whole, so a refusal (nullopt) and an empty argument list (Empty) are
    // told apart.
    EXPECT_EQ(CommandLine::Split(GetParam().line), GetParam().args);
}

// Inside quotes a backslash escapes only ", `, $ and itself; before any other character it stays.
// A backslash before the last quote escapes it, so the quote never closes and the line is refused.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Split,
    ::testing::Values(SplitCase{"Words", "browser --new-tab", Args{"browser", "--new-tab"}},
                      SplitCase{"RunsOfSpaces", "  browser   -a\t-b ", Args{"browser", "-a", "-b"}},
                      SplitCase{"QuotedSpaces", R"("/opt/My Browser/run" -x)",
                                Args{"/opt/My Browser/run", "-x"}},
                      SplitCase{"EscapesInQuotes", R"("a\"b\`c\$d\\e")", Args{R"(a"b`c$d\e)"}},
                      SplitCase{"OtherBackslashStays", R"("a\nb")", Args{R"(a\nb)"}},
                      SplitCase{"QuotesJoinAWord", R"(pre"fix and"post)", Args{"prefix andpost"}},
                      SplitCase{"EmptyQuotedArgument", R"(run "" x)", Args{"run", "", "x"}},
                      SplitCase{"Empty", "", Args{}},
                      SplitCase{"UnterminatedQuote", R"("/opt/browser -x)", std::nullopt},
                      SplitCase{"EscapedClosingQuoteLeavesItOpen", R"("abc\")", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// From a desktop entry's Exec line, through the "%1" command line that the
// registry lookup gives, to the arguments started for an address.
struct FallbackCase {
    const char* name;
    std::string exec;
    std::string address;
    // nullopt when the line is refused.
    std::optional<Args> args;
};

class FallbackCommand : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(FallbackCommand, CutsAtThePlaceholderAndAppendsTheAddressAsOneArgument) {
    // Two steps: the Exec line becomes the "%1" command line, which is then cut and given the
    // address.
    const std::string command = XdgClasses::ExecAsCommand(GetParam().exec);
    EXPECT_EQ(CommandLine::ForAddress(command, GetParam().address), GetParam().args)
        << "command line: " << command;
}

// An ordinary address for cases where its content does not matter.
const std::string kAddr = "http://www.corvalen.com/";

// Everything from the placeholder on is dropped and the address appended as one argument. Other
// field codes vanish and %% becomes %. Addresses with spaces, quotes or shell characters reach the
// program unchanged in a single argument. With "browser %u", 510 address characters fit and 511
// are refused. A line with no program is refused too.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, FallbackCommand,
    ::testing::Values(
        FallbackCase{"UrlCode", "firefox-esr %u", kAddr, Args{"firefox-esr", kAddr}},
        FallbackCase{"UrlListCode", "chromium %U", kAddr, Args{"chromium", kAddr}},
        FallbackCase{"FileCode", "viewer --open %f", kAddr, Args{"viewer", "--open", kAddr}},
        FallbackCase{"FileListCode", "viewer %F", kAddr, Args{"viewer", kAddr}},
        FallbackCase{"QuotedPlaceholderCutBeforeTheQuote", R"(browser -url "%u")", kAddr,
                     Args{"browser", "-url", kAddr}},
        FallbackCase{"NoPlaceholderAppendsAtTheEnd", "browser --new-window", kAddr,
                     Args{"browser", "--new-window", kAddr}},
        FallbackCase{"WhatFollowsThePlaceholderGoes", "browser %u --kiosk", kAddr,
                     Args{"browser", kAddr}},
        FallbackCase{"OtherFieldCodesDropped", "browser %i %c %k --x %u", kAddr,
                     Args{"browser", "--x", kAddr}},
        FallbackCase{"DoublePercentIsOnePercent", "run --zoom=100%% %u", kAddr,
                     Args{"run", "--zoom=100%", kAddr}},
        FallbackCase{"QuotedProgramWithSpaces", R"("/opt/My Browser/browser" %u)", kAddr,
                     Args{"/opt/My Browser/browser", kAddr}},
        FallbackCase{"EscapedQuotesInTheProgram", R"("/opt/say \"hi\"/b" %u)", kAddr,
                     Args{R"(/opt/say "hi"/b)", kAddr}},
        FallbackCase{"AddressWithSpaces", "browser %u", "http://x/a b  c",
                     Args{"browser", "http://x/a b  c"}},
        FallbackCase{"AddressWithSemicolon", "browser %u", "http://x/;rm -rf ~",
                     Args{"browser", "http://x/;rm -rf ~"}},
        FallbackCase{"AddressWithCommandSubstitution", "browser %u", "http://x/$(touch pwned)`id`",
                     Args{"browser", "http://x/$(touch pwned)`id`"}},
        FallbackCase{"AddressWithQuotes", "browser %u", R"(http://x/"a" 'b')",
                     Args{"browser", R"(http://x/"a" 'b')"}},
        FallbackCase{"LongestLineThatFits", "browser %u", std::string(510, 'a'),
                     Args{"browser", std::string(510, 'a')}},
        FallbackCase{"OverLongLineRefused", "browser %u", std::string(511, 'a'), std::nullopt},
        FallbackCase{"OverLongCommandRefused", "browser " + std::string(600, 'x') + " %u", kAddr,
                     std::nullopt},
        FallbackCase{"NoProgramRefused", "%u", kAddr, std::nullopt},
        FallbackCase{"UnterminatedQuoteRefused", R"("/opt/browser %u)", kAddr, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
