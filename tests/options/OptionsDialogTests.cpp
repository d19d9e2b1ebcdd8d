// The Options dialog as the user meets it: the real dialog under the
// offscreen platform, clicked with QTest.
#include "TestDir.h"
#include "options/OptionsDlg.h"
#include "options/OptionsFile.h"
#include "options/UnattendedSection.h"
#include "platform/MessageBoxes.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Lets gtest print an Options in failure messages as its six fields, so a failed EXPECT_EQ shows
// which option differs.
void PrintTo(const Options& o, std::ostream* os) {
    *os << "{login " << o.startAtLogin << ", start " << o.pressStartOnOpen << ", tray "
        << o.trayIcon << ", notify " << o.notifyStopped << ", log " << o.keepPassLog
        << ", camera \"" << o.cameraKey << "\"}";
}

namespace {

struct Boxes : IMessageBoxes {
    // Ignores the box type and records only the text, which is enough to see whether any box was
    // shown.
    int Show(const std::string& text, unsigned) override {
        shown.push_back(text);
        return IDOK;
    }
    std::vector<std::string> shown;
};

// Each test gets a fresh folder and fake boxes, plus recorders for apply calls, context help ids
// and clicks on the log folder button.
class OptionsDialog : public ::testing::Test {
protected:
    // Builds the real OptionsDlg around OptionsDialogLogic with the given options and tray
    // availability. Apply records the options and returns an empty text, meaning no error. The
    // dialog is shown so that isVisible checks on it and its children can succeed.
    std::unique_ptr<OptionsDlg> Open(const Options& current, bool tray) {
        auto dialog = std::make_unique<OptionsDlg>(
            nullptr, OptionsDialogLogic(current, DesktopOffers{.tray = tray}),
            OptionsDlg::Services{
                .boxes = boxes,
                .apply =
                    [this](const Options& o) {
                        applied.push_back(o);
                        return std::string();
                    },
                .contextHelp = [this](int id) { help.push_back(id); },
                .sections = {.logFile = "/home/ann/.local/state/corvalen-controller/passes.log",
                             .openLogFolder = [this] { ++logFolderOpened; }}});
        dialog->show();
        return dialog;
    }
    // Precondition: the first section is the UnattendedSection, since dynamic_cast gives null for
    // any other type.
    static UnattendedSection& Unattended(const OptionsDlg& dialog) {
        return *dynamic_cast<UnattendedSection*>(dialog.Sections().front());
    }

    ScopedTestDir dir;
    Boxes boxes;
    std::vector<Options> applied;
    std::vector<int> help;
    // Counts how many times the log folder service was called.
    int logFolderOpened = 0;
};

TEST_F(OptionsDialog, ShowsTheOptionsAndOkSavesWhatWasClicked) {
    Options current;
    current.pressStartOnOpen = true;
    auto dialog = Open(current, true);
    UnattendedSection& section = Unattended(*dialog);
    EXPECT_EQ(section.title(), "Running unattended");
    EXPECT_EQ(section.startAtLogin()->text(), "Start at login");
    EXPECT_EQ(section.pressStart()->text(), "Press Start by itself when the program opens");
    EXPECT_EQ(section.trayIcon()->text(), "Keep an icon in the system tray");
    EXPECT_EQ(section.notifyStopped()->text(), "Tell me when publishing has stopped");
    EXPECT_FALSE(section.startAtLogin()->isChecked());
    EXPECT_TRUE(section.pressStart()->isChecked());
    EXPECT_TRUE(section.trayIcon()->isEnabled());
    // The note explaining a missing tray stays hidden while the tray is available.
    EXPECT_FALSE(section.trayNote()->isVisible());

    // A click on a box's text, where the user clicks.
    for (QCheckBox* box : {section.startAtLogin(), section.trayIcon(), section.keepPassLog()})
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(30, box->height() / 2));
    // Clicking OK runs OnOK, and the dialog is accepted only because the write succeeded.
    QTest::mouseClick(dialog->Buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(applied.size(), 1u);
    // The three clicked boxes go from off to on, and pressStartOnOpen keeps its value. Both the
    // file and apply must receive exactly this.
    Options expected = current;
    expected.startAtLogin = expected.trayIcon = expected.keepPassLog = true;
    EXPECT_EQ(applied[0], expected);
    EXPECT_EQ(OptionsFile::Read().options, expected);
    // No box appears because apply returned an empty text.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(OptionsDialog, WithoutATrayTheTrayOptionIsGreyedWithAWordWhy) {
    Options current;
    current.trayIcon = true;
    auto dialog = Open(current, false);
    UnattendedSection& section = Unattended(*dialog);
    EXPECT_FALSE(section.trayIcon()->isEnabled());
    EXPECT_TRUE(section.trayNote()->isVisible());
    EXPECT_THAT(section.trayNote()->text().toStdString(), HasSubstr("no system tray"));
    // OK with the greyed box still saves trayIcon as it was given, here true.
    QTest::mouseClick(dialog->Buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_TRUE(applied[0].trayIcon);
}

TEST_F(OptionsDialog, CancelChangesNothing) {
    auto dialog = Open(Options{}, true);
    // The click toggles startAtLogin, but Cancel discards it: apply is never called and no file is
    // written.
    QTest::mouseClick(Unattended(*dialog).startAtLogin(), Qt::LeftButton, {},
                      QPoint(30, Unattended(*dialog).startAtLogin()->height() / 2));
    QTest::mouseClick(dialog->Buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(applied.empty());
    EXPECT_FALSE(dir.Exists("options.ini"));
}

TEST_F(OptionsDialog, HelpAndF1OpenTheDialogsPartAndTheLogButtonItsFolder) {
    auto dialog = Open(Options{}, true);
    // The Help button and a plain F1 each report kHelpId once. Shift+F1 is not counted, so help
    // ends with exactly two ids.
    QTest::mouseClick(dialog->Buttons()->button(QDialogButtonBox::Help), Qt::LeftButton);
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    QTest::keyClick(dialog.get(), Qt::Key_F1, Qt::ShiftModifier); // not the Help key
    EXPECT_THAT(help, ElementsAre(OptionsDlg::kHelpId, OptionsDlg::kHelpId));
    // The log folder button calls its service once and leaves the dialog open.
    QTest::mouseClick(Unattended(*dialog).openLogFolder(), Qt::LeftButton);
    EXPECT_EQ(logFolderOpened, 1);
    EXPECT_TRUE(dialog->isVisible());
}

} // namespace
