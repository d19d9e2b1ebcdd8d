// Launch on a real desktop setup: the real xdg-open and the real fallback,
// with a recording script as the default browser.

#include "RecordingBrowser.h"
#include "TestDir.h"
#include "controls/LinkLauncher.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Args = std::vector<std::string>;

const std::string kAddress = "http://127.0.0.1:8080/newuser.asp?ZoneName=a%20b%26c&Password=482";

TEST(DesktopLaunch, XdgOpenHandsTheAddressToTheBrowser) {
    RecordingBrowser browser;
    XdgLinkLauncher launcher;
    EXPECT_GT(launcher.Launch(kAddress), 32);
    EXPECT_THAT(browser.Runs(1), ElementsAre(Args{kAddress}));
}

TEST(DesktopLaunch, WhenXdgOpenFailsTheDefaultBrowserIsStartedItself) {
    RecordingBrowser browser;
    browser.BreakXdgOpen();
    XdgLinkLauncher launcher;
    EXPECT_GT(launcher.Launch(kAddress), 32);
    EXPECT_THAT(browser.Runs(1), ElementsAre(Args{kAddress}));
}

TEST(DesktopLaunch, WithoutXdgOpenTheDefaultBrowserIsStartedItself) {
    RecordingBrowser browser;
    XdgLinkLauncher launcher({.opener = "corvalen-no-xdg-open"});
    ScopedTestDir dir;
    const std::string address = "http://x/a b;touch pwned $(touch pwned2)";
    EXPECT_GT(launcher.Launch(address), 32);
    EXPECT_THAT(browser.Runs(1), ElementsAre(Args{address}));
    EXPECT_FALSE(dir.Exists("pwned"));
    EXPECT_FALSE(dir.Exists("pwned2"));
}

TEST(DesktopLaunch, NothingToOpenWithIsNoAssociation) {
    RecordingBrowser browser;
    browser.BreakXdgOpen();
    browser.RemoveDefault();
    XdgLinkLauncher launcher;
    EXPECT_EQ(launcher.Launch(kAddress), 31);
    EXPECT_THAT(browser.Runs(), IsEmpty());
}

TEST(DesktopLaunch, AMissingFileIsFileNotFound) {
    RecordingBrowser browser;
    browser.RemoveDefault();
    XdgLinkLauncher launcher;
    EXPECT_EQ(launcher.Launch("/nonexistent/corvalen/page.html"), 2);
    EXPECT_THAT(browser.Runs(), IsEmpty());
}

} // namespace
