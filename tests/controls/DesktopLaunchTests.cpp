// Launch on a real desktop setup: the real xdg-open and the real fallback,
// with a recording script as the default browser.

#include "RecordingBrowser.h"
#include "TestDir.h"
#include "controls/LinkLauncher.h"

#include <functional>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Args = std::vector<std::string>;

const std::string kAddress = "http://127.0.0.1:8080/newuser.asp?ZoneName=a%20b%26c&Password=482";

// xdg-open is a shell script; on a busy machine it may need more than the
// program's short wait to fail, and the fallback would then not run.
constexpr int kPatientMs = 60000;

// However the desktop opens the address, the browser runs once, with the
// address as one argument that no shell has seen.
struct OpenerSetup {
    const char* name;
    std::function<void(RecordingBrowser&)> prepare;
    std::string opener;
};

void PrintTo(const OpenerSetup& s, std::ostream* os) {
    *os << s.name;
}

const OpenerSetup kOpeners[] = {
    {"XdgOpen", [](RecordingBrowser&) {}, "xdg-open"},
    // xdg-open finds no way: the default browser is started itself.
    {"XdgOpenFails", [](RecordingBrowser& b) { b.BreakXdgOpen(); }, "xdg-open"},
    {"NoXdgOpen", [](RecordingBrowser&) {}, "corvalen-no-xdg-open"},
};

struct Address {
    const char* name;
    std::string text;
};

void PrintTo(const Address& a, std::ostream* os) {
    *os << a.name;
}

const Address kAddresses[] = {
    {"SignUpPage", kAddress},
    {"ShellBait", "http://x/a b;touch pwned $(touch pwned2)"},
};

class DesktopLaunch : public ::testing::TestWithParam<std::tuple<OpenerSetup, Address>> {};

TEST_P(DesktopLaunch, HandsTheAddressToTheBrowserOnce) {
    const auto& [setup, address] = GetParam();
    RecordingBrowser browser;
    setup.prepare(browser);
    XdgLinkLauncher launcher({.opener = setup.opener, .earlyFailureMs = kPatientMs});
    ScopedTestDir dir;
    EXPECT_GT(launcher.Launch(address.text), 32);
    EXPECT_THAT(browser.Runs(), ElementsAre(Args{address.text}));
    EXPECT_FALSE(dir.Exists("pwned"));
    EXPECT_FALSE(dir.Exists("pwned2"));
}

INSTANTIATE_TEST_SUITE_P(Openers, DesktopLaunch,
                         ::testing::Combine(::testing::ValuesIn(kOpeners),
                                            ::testing::ValuesIn(kAddresses)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST(DesktopLaunchFailure, NothingToOpenWithIsNoAssociation) {
    RecordingBrowser browser;
    browser.BreakXdgOpen();
    browser.RemoveDefault();
    XdgLinkLauncher launcher({.earlyFailureMs = kPatientMs});
    EXPECT_EQ(launcher.Launch(kAddress), 31);
    EXPECT_THAT(browser.Runs(), IsEmpty());
}

TEST(DesktopLaunchFailure, AMissingFileIsFileNotFound) {
    RecordingBrowser browser;
    browser.RemoveDefault();
    XdgLinkLauncher launcher({.earlyFailureMs = kPatientMs});
    EXPECT_EQ(launcher.Launch("/nonexistent/corvalen/page.html"), 2);
    EXPECT_THAT(browser.Runs(), IsEmpty());
}

} // namespace
