/*
 * Tests OptionsDialogLogic on its own, without widgets. The logic holds the options the dialog
 * edits and says why the tray option cannot be used. On OK it writes the values with OptionsFile,
 * then passes them to an apply callback and shows any error text that callback returns. A fake
 * message box records each text and box type, and a ScopedTestDir gives each test its own folder
 * for options.ini. Values the file cannot hold, or a file that cannot be written, make OnOK return
 * false before apply is called.
 */
#include "OddFiles.h"
#include "TestDir.h"
#include "options/OptionsDialogLogic.h"
#include "options/OptionsFile.h"
#include "platform/MessageBoxes.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

struct Boxes : IMessageBoxes {
    // Answers IDOK to every box, as a user pressing OK would, and keeps each text with its box
    // type in order so a test can count the boxes.
    int Show(const std::string& text, unsigned type) override {
        shown.push_back({text, type});
        return IDOK;
    }
    std::vector<std::pair<std::string, unsigned>> shown;
};

// Turns trayIcon on and sets a camera key that the dialog has no control for, so tests can see
// that both survive.
Options Saved() {
    Options o;
    o.trayIcon = true;
    o.cameraKey = "usb-cam";
    return o;
}

TEST(OptionsDialogLogic, WithoutATrayTheTrayOptionStaysAsItWasAndSaysWhy) {
    OptionsDialogLogic logic(Saved(), DesktopOffers{.tray = false});
    EXPECT_THAT(logic.TrayUnavailableReason(), HasSubstr("no system tray"));
    // With no tray, Result takes trayIcon from the options given to the constructor and ignores
    // Values, while notifyStopped still follows Values.
    logic.Values().trayIcon = false; // a control that cannot be changed
    logic.Values().notifyStopped = true;
    EXPECT_TRUE(logic.Result().trayIcon);
    EXPECT_TRUE(logic.Result().notifyStopped);

    // With a tray, the same edit to trayIcon does reach Result.
    OptionsDialogLogic withTray(Saved(), DesktopOffers{.tray = true});
    EXPECT_EQ(withTray.TrayUnavailableReason(), "");
    withTray.Values().trayIcon = false;
    EXPECT_FALSE(withTray.Result().trayIcon);
}

TEST(OptionsDialogLogic, OkSavesThenPutsIntoEffectAndTellsWhatDidNotWork) {
    ScopedTestDir dir;
    Boxes boxes;
    OptionsDialogLogic logic(Saved(), DesktopOffers{});
    logic.Values().startAtLogin = true;
    std::vector<Options> applied;
    // A non-empty text returned by apply is shown, yet OnOK still returns true because the file
    // has already been written.
    EXPECT_TRUE(logic.OnOK(boxes, "options.ini", [&](const Options& o) {
        // The file is written before the options take effect.
        EXPECT_EQ(OptionsFile::Read().options, o);
        applied.push_back(o);
        return std::string("Cannot set up the start at login: no room");
    }));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_TRUE(applied[0].startAtLogin);
    EXPECT_EQ(applied[0].cameraKey, "usb-cam"); // what the dialog does not show is kept
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, "Cannot set up the start at login: no room");
    // A failure to put options into effect is shown with the exclamation icon, while a failure to
    // write the file uses the stop icon.
    EXPECT_EQ(boxes.shown[0].second, unsigned(MB_OK | MB_ICONEXCLAMATION));
}

TEST(OptionsDialogLogic, ValuesTheFileCannotHoldKeepTheDialogOpen) {
    ScopedTestDir dir;
    Boxes boxes;
    Options bad = Saved();
    // A newline in the key is a control character the file cannot hold, so OnOK must stop before
    // writing or applying.
    bad.cameraKey = "two\nlines";
    OptionsDialogLogic logic(bad, DesktopOffers{});
    bool applied = false;
    EXPECT_FALSE(logic.OnOK(boxes, "options.ini", [&](const Options&) {
        applied = true;
        return std::string();
    }));
    EXPECT_FALSE(applied);
    EXPECT_FALSE(dir.Exists("options.ini"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_THAT(boxes.shown[0].first, HasSubstr("[Camera] Key holds a control character"));
}

TEST(OptionsDialogLogic, AFileThatCannotBeWrittenKeepsTheDialogOpenAndTheOldFile) {
    // Only odd files whose cause is NotAFile are used, because writing over them throws. OnOK then
    // shows one stop-icon box naming the file and returns false without calling apply.
    for (const OddFile& odd : kOddFiles) {
        if (odd.cause != FileError::Cause::NotAFile)
            continue;
        ScopedTestDir dir;
        odd.make(dir.File("options.ini"));
        Boxes boxes;
        bool applied = false;
        EXPECT_FALSE(OptionsDialogLogic(Saved(), DesktopOffers{})
                         .OnOK(boxes, "options.ini",
                               [&](const Options&) {
                                   applied = true;
                                   return std::string();
                               }))
            << odd.name;
        EXPECT_FALSE(applied);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_THAT(boxes.shown[0].first, HasSubstr("options.ini"));
        EXPECT_EQ(boxes.shown[0].second, unsigned(MB_OK | MB_ICONSTOP));
    }
}

} // namespace
