/*
 * Drives the setup dialog through its real modal loop against a settings file in a fresh folder,
 * with fake message boxes and a fake file chooser recording what the dialog asks of them. The
 * fixture writes the file and makes the dialog on first use; RunModal queues each test's
 * interaction as a zero-delay timer on the dialog, so it runs inside DoModal. Cases cover
 * placement in dialog units, the values shown on opening, OK with its range check and rewrite,
 * Browse, and each way of cancelling.
 */
#include "SettingsTestSupport.h"
#include "TestDir.h"
#include "platform/DialogUnits.h"
#include "platform/FileError.h"
#include "settings/CSetupDlg.h"
#include "settings/SettingsLayouts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gmock/gmock.h>
#include <memory>

using ::testing::ElementsAre;

namespace {

// Shown with an exclamation icon after each OK that wrote the file; the two below are the refresh
// box's refusals.
const char* const kChanges =
    "Changes will take effect next time you start the Corvalen controller!";
const char* const kNotInteger = "Please enter an integer.";
const char* const kOutOfRange = "Please enter an integer between 1 and 999999.";

// The starting file, with CRLF line ends: the refresh value 5abc opens as 5, the driver number
// goes to the shared values rather than to a box, and the password is shown but not carried into
// what OK writes.
const std::string kFile = "*** Do Not Modify This File ***\r\n"
                          "Account ID = cv1042\r\n"
                          "Reg Code = R-77\r\n"
                          "Refresh Rate = 5abc\r\n"
                          "VFW Driver = 70000\r\n"
                          "File 1 = /old/cam.jpg\r\n"
                          "Skin = /skins/blue.skn\r\n"
                          "Category = 12\r\n"
                          "Heading = Ann's garden\r\n"
                          "Page Text = Tomatoes\r\n"
                          "Login = ann\r\n"
                          "Passwd = s3cret\r\n"
                          "IP = 192.0.2.7\r\n";

// What OK writes for kFile when nothing is changed.
SetupRecord KFileCopy() {
    // Only the fields the record carries; the driver number is passed beside it to SetupLayout and
    // the password is left unset.
    SetupRecord r;
    r.accountId = "cv1042";
    r.regCode = "R-77";
    r.refreshMinutes = 5;
    r.imageFile = "/old/cam.jpg";
    r.skinFile = "/skins/blue.skn";
    r.category = 12;
    r.heading = "Ann's garden";
    r.pageText = "Tomatoes";
    r.login = "ann";
    return r;
}

class SetupDialogTest : public ::testing::Test {
protected:
    struct Outcome {
        int result = -1;
        bool stayedOpen = false; // the interaction did not end the dialog
    };

    // Every test starts from kFile; a test needing another file overwrites it before its first
    // Dialog or RunModal call.
    SetupDialogTest() { dir.Write("tamblix.ini", kFile); }

    // Made once, on first use, so Edit, Button and RunModal all act on the same dialog.
    CSetupDlg& Dialog() {
        if (!dialog)
            dialog = std::make_unique<CSetupDlg>(nullptr, values, boxes, chooser);
        return *dialog;
    }
    QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(Dialog().Control(id)); }
    QPushButton* Button(int id) { return qobject_cast<QPushButton*>(Dialog().Control(id)); }

    // Runs DoModal; `interact` runs inside the modal loop. A dialog that is
    // still open afterwards is cancelled, so no test can hang.
    Outcome RunModal(const std::function<void(CSetupDlg&)>& interact) {
        Outcome outcome;
        CSetupDlg& dlg = Dialog();
        // The timer belongs to the dialog and fires only once DoModal's event loop runs, so
        // interact sees the dialog open and modal.
        QTimer::singleShot(0, &dlg, [&] {
            interact(dlg);
            // A dialog still shown means interact did not end it, as with a refused OK; rejecting
            // it lets DoModal return IDCANCEL instead of waiting for ever.
            if (dlg.isVisible()) {
                outcome.stayedOpen = true;
                dlg.reject();
            }
        });
        outcome.result = dlg.DoModal();
        return outcome;
    }

    std::vector<FakeMessageBoxes::Box> Boxes() const { return boxes.shown; }

    ScopedTestDir dir;
    VideoDriverNumbers values;
    FakeMessageBoxes boxes;
    FakeFileChooser chooser;
    // Declared last, so it is destroyed first, while the values and fakes it was handed still
    // exist.
    std::unique_ptr<CSetupDlg> dialog;
};

// ---- Template 131 -----------------------------------------------------------

struct ControlCase {
    const char* name;
    int id;
    // Position and size in dialog units, as the template gives them, turned into pixels with the
    // dialog font's bases when compared.
    int x, y, w, h;
    bool enabled;
    bool visible;
    const char* text; // buttons
};

// Ids 1 and 2 are OK and Cancel; the account, registration, skin, login and password boxes are
// disabled, and the skin box is also hidden.
const ControlCase kControls[] = {
    {"AccountId", 1021, 7, 113, 98, 14, false, true, nullptr},
    {"RegCode", 1010, 120, 114, 78, 14, false, true, nullptr},
    {"SkinFile", 1018, 165, 74, 26, 14, false, false, nullptr},
    {"ImageFile", 1015, 7, 73, 119, 14, true, true, nullptr},
    {"Cancel", 2, 148, 15, 50, 14, true, true, "Cancel"},
    {"Refresh", 1014, 73, 41, 39, 14, true, true, nullptr},
    {"Browse", 1002, 132, 73, 29, 14, true, true, "Browse"},
    {"OK", 1, 148, 0, 50, 14, true, true, "OK"},
    {"Login", 1022, 7, 16, 76, 14, false, true, nullptr},
    {"Password", 1023, 94, 16, 41, 14, false, true, nullptr},
};

class SetupTemplate : public SetupDialogTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(SetupTemplate, ControlStandsWhereTheTemplatePutsIt) {
    const ControlCase& c = GetParam();
    CSetupDlg& dlg = Dialog();
    // Shown first, since a child widget reports isVisible false while its window has never been
    // shown.
    dlg.show();
    QWidget* w = dlg.Control(c.id);
    ASSERT_NE(w, nullptr);
    const DialogUnits du(DialogFont());
    // Built from the actual dialog font, so the expected pixels follow whatever font the machine
    // supplies.
    EXPECT_EQ(w->geometry(), du.ToPixels(c.x, c.y, c.w, c.h));
    EXPECT_EQ(w->isEnabled(), c.enabled);
    EXPECT_EQ(w->isVisible(), c.visible);
    if (c.text) {
        auto* b = qobject_cast<QPushButton*>(w);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), c.text);
        // Only OK is the default button and no button is auto-default, so Return presses OK
        // wherever the focus stands.
        EXPECT_EQ(b->isDefault(), c.id == 1);
        EXPECT_FALSE(b->autoDefault());
    } else {
        auto* e = qobject_cast<QLineEdit*>(w);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->echoMode(), QLineEdit::Normal);
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, SetupTemplate, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupDialogTest, CaptionSizeLabelsAndTabOrder) {
    CSetupDlg& dlg = Dialog();
    EXPECT_EQ(dlg.windowTitle(), "Corvalen Setup");
    const DialogUnits du(DialogFont());
    // With bases 6 and 13, 208 by 149 dialog units come to 312 by 242 pixels, 149 times 13 over 8
    // being 242.125.
    EXPECT_EQ(dlg.size(), QSize(du.X(208), du.Y(149)));

    std::vector<std::string> labels;
    for (QLabel* l : dlg.findChildren<QLabel*>())
        labels.push_back(l->text().toStdString());
    EXPECT_THAT(labels, ::testing::UnorderedElementsAre("Image File", "Refresh Minutes", "Login"));
    const auto* login = [&]() -> QLabel* {
        for (QLabel* l : dlg.findChildren<QLabel*>())
            if (l->text() == "Login")
                return l;
        return nullptr;
    }();
    EXPECT_EQ(login->geometry(), du.ToPixels(7, 4, 30, 10));

    // The focus chain follows the template order (labels take no focus).
    std::vector<QWidget*> chain;
    QWidget* w = Dialog().Control(1021);
    // Follows nextInFocusChain from the account box, skipping labels, until ten widgets are
    // gathered; the guard stops after fifty steps should the chain loop back first.
    for (int guard = 0; chain.size() < 10 && guard < 50; ++guard, w = w->nextInFocusChain())
        if (!qobject_cast<QLabel*>(w))
            chain.push_back(w);
    std::vector<QWidget*> expected;
    for (int id : {1021, 1010, 1018, 1015, 2, 1014, 1002, 1, 1022, 1023})
        expected.push_back(dlg.Control(id));
    EXPECT_EQ(chain, expected);
}

// ---- Opening ------------------------------------------------------------------

TEST_F(SetupDialogTest, OpensWithTheFileInTheBoxes) {
    // Focus starts in the image box because it is the first enabled control in tab order; the
    // three before it are disabled.
    RunModal([&](CSetupDlg& dlg) {
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.isModal());
        EXPECT_EQ(Edit(1015)->text(), "/old/cam.jpg");
        EXPECT_EQ(Edit(1018)->text(), "/skins/blue.skn");
        EXPECT_EQ(Edit(1021)->text(), "cv1042");
        EXPECT_EQ(Edit(1010)->text(), "R-77");
        EXPECT_EQ(Edit(1022)->text(), "ann");
        EXPECT_EQ(Edit(1023)->text(), "s3cret");
        EXPECT_EQ(Edit(1014)->text(), "5") << "the leading number of \"5abc\"";
        EXPECT_EQ(dlg.focusWidget(), Edit(1015));
    });
    // The driver number, shown in no box, is read into the shared values as the dialog opens.
    EXPECT_EQ(values.g_nSetupVideoDriver, 70000);
}

TEST_F(SetupDialogTest, MissingFileRaisesWithoutDialogOrMessage) {
    QFile::remove(QString::fromStdString(dir.File("tamblix.ini")));
    bool shown = false;
    // Had the dialog run, this would find it open (and end it).
    QTimer::singleShot(0, &Dialog(), [&] {
        shown = Dialog().isVisible();
        Dialog().reject();
    });
    try {
        Dialog().DoModal();
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_STREQ(e.what(), "tamblix.ini was not found.");
    }
    EXPECT_FALSE(Dialog().isVisible());
    // Lets the timer fire now if no dialog loop ever ran, so shown is settled before it is
    // checked.
    QApplication::processEvents();
    EXPECT_FALSE(shown) << "the dialog never ran";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SetupDialogTest, SettingsCommandShowsStatusThenTheDialog) {
    FakeStatusLine status;
    QObject during; // the check goes with the test, should no dialog open
    // Fires inside the dialog's loop, so the status text must already be set by the time the
    // dialog is up.
    QTimer::singleShot(0, &during, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<CSetupDlg*>(w); dlg && dlg->isVisible()) {
                EXPECT_THAT(status.texts, ElementsAre("Setup Dialog..."));
                dlg->reject();
            }
    });
    EXPECT_EQ(CSetupDlg::RunSettingsCommand(nullptr, status, values, boxes, chooser), IDCANCEL);
    EXPECT_THAT(status.texts, ElementsAre("Setup Dialog..."));

    QFile::remove(QString::fromStdString(dir.File("tamblix.ini")));
    // With the file gone the command still shows its status text, then raises FileError without
    // any message box.
    EXPECT_THROW(CSetupDlg::RunSettingsCommand(nullptr, status, values, boxes, chooser), FileError);
    EXPECT_THAT(status.texts, ElementsAre("Setup Dialog...", "Setup Dialog..."));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SetupDialogTest, F1OpensHelpAtTheDialogsContext) {
    std::vector<int> contexts;
    // The hook receives the template id: F1 reports 131 once, while Shift+F1 reports nothing.
    Dialog().SetContextHelp([&](int templateId) { contexts.push_back(templateId); });
    RunModal([](CSetupDlg& dlg) {
        QTest::keyClick(&dlg, Qt::Key_F1);
        QTest::keyClick(&dlg, Qt::Key_F1, Qt::ShiftModifier); // not context help
    });
    EXPECT_THAT(contexts, ElementsAre(131));
}

// ---- OK --------------------------------------------------------------------

TEST_F(SetupDialogTest, OkWithNoChangeWritesTheSetupLayout) {
    const Outcome out = RunModal([](CSetupDlg& dlg) { dlg.accept(); });
    EXPECT_EQ(out.result, IDOK);
    EXPECT_FALSE(out.stayedOpen);
    // The whole file is compared with the layout built from the untouched record and driver
    // number, so any other line OK wrote would fail it.
    EXPECT_EQ(dir.Read("tamblix.ini"), SetupLayout(KFileCopy(), 70000))
        << "untouched fields travel, the password does not";
    EXPECT_THAT(Boxes(), ElementsAre(FakeMessageBoxes::Box{kChanges, MB_OK | MB_ICONEXCLAMATION}));
}

TEST_F(SetupDialogTest, EnterIsOkWhereverTheFocusIs) {
    const Outcome out = RunModal([&](CSetupDlg&) {
        // Focus is on Browse, yet Return ends the dialog with OK and the chooser is never asked.
        Button(1002)->setFocus();
        QTest::keyClick(Button(1002), Qt::Key_Return);
    });
    EXPECT_EQ(out.result, IDOK);
    EXPECT_TRUE(chooser.asked.empty()) << "Enter must not press Browse";
}

TEST_F(SetupDialogTest, EditedRefreshAndImageAreWritten) {
    const Outcome out = RunModal([&](CSetupDlg&) {
        Edit(1014)->clear();
        QTest::keyClicks(Edit(1014), "42");
        Edit(1015)->selectAll();
        QTest::keyClicks(Edit(1015), "/new/pic.jpg");
        QTest::mouseClick(Button(1), Qt::LeftButton);
    });
    EXPECT_EQ(out.result, IDOK);
    SetupRecord expected = KFileCopy();
    expected.refreshMinutes = 42;
    expected.imageFile = "/new/pic.jpg";
    EXPECT_EQ(dir.Read("tamblix.ini"), SetupLayout(expected, 70000));
}

TEST_F(SetupDialogTest, RefreshBoxTakesDigitsOnly) {
    RunModal([&](CSetupDlg&) {
        Edit(1014)->clear();
        // Letters, the minus sign, spaces and the dot are dropped as typed, leaving 123.
        QTest::keyClicks(Edit(1014), "1a-2 b3.");
        EXPECT_EQ(Edit(1014)->text(), "123");
    });
}

struct RangeCase {
    const char* name;
    const char* text;
    const char* message; // nullptr: accepted
};

// Accepted range is 1 to 999999 inclusive; empty text is not an integer, while 0, a negative
// number or one past any 64-bit integer is an integer out of range.
const RangeCase kRanges[] = {
    {"Empty", "", kNotInteger},
    {"Zero", "0", kOutOfRange},
    {"Negative", "-5", kOutOfRange},
    {"OnePastLargest", "1000000", kOutOfRange},
    {"Huge", "12345678901234567890", kOutOfRange},
    {"Smallest", "1", nullptr},
    {"Largest", "999999", nullptr},
};

class RefreshRange : public SetupDialogTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RefreshRange, OkChecksTheRefreshMinutes) {
    const RangeCase& c = GetParam();
    const Outcome out = RunModal([&](CSetupDlg& dlg) {
        // Focus is put elsewhere first, so its return to the refresh box on refusal can be seen.
        Edit(1015)->setFocus();
        // The text is placed directly, so values the typing filter would change, such as -5, reach
        // OK's check.
        Edit(1014)->setText(c.text);
        dlg.accept();
        if (c.message) {
            EXPECT_EQ(dlg.focusWidget(), Edit(1014)) << "focus goes back to the box";
        }
    });
    if (c.message) {
        EXPECT_TRUE(out.stayedOpen);
        // A refused OK leaves the dialog open; RunModal then rejects it, hence IDCANCEL.
        EXPECT_EQ(out.result, IDCANCEL);
        EXPECT_THAT(Boxes(),
                    ElementsAre(FakeMessageBoxes::Box{c.message, MB_OK | MB_ICONEXCLAMATION}));
        EXPECT_EQ(dir.Read("tamblix.ini"), kFile) << "nothing written";
    } else {
        EXPECT_EQ(out.result, IDOK);
        SetupRecord expected = KFileCopy();
        // Only the accepted texts, 1 and 999999, reach this branch, so stoi gives the number
        // written.
        expected.refreshMinutes = std::stoi(c.text);
        EXPECT_EQ(dir.Read("tamblix.ini"), SetupLayout(expected, 70000));
        EXPECT_THAT(Boxes(),
                    ElementsAre(FakeMessageBoxes::Box{kChanges, MB_OK | MB_ICONEXCLAMATION}));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, RefreshRange, ::testing::ValuesIn(kRanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupDialogTest, FileWithoutRefreshLineIsRefusedUntilAValueIsEntered) {
    // With a single line in the file the refresh box opens at 0, which the first OK refuses as out
    // of range; after 3 is entered the second OK goes through.
    dir.Write("tamblix.ini", "Account ID = cv1\r\n");
    const Outcome out = RunModal([&](CSetupDlg& dlg) {
        EXPECT_EQ(Edit(1014)->text(), "0");
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible());
        Edit(1014)->setText("3");
        dlg.accept();
    });
    EXPECT_EQ(out.result, IDOK);
    EXPECT_THAT(Boxes(), ElementsAre(FakeMessageBoxes::Box{kOutOfRange, MB_OK | MB_ICONEXCLAMATION},
                                     FakeMessageBoxes::Box{kChanges, MB_OK | MB_ICONEXCLAMATION}));
}

TEST_F(SetupDialogTest, FailedWriteShowsTheErrorKeepsTheDialogAndTheOldFile) {
    // The long Page Text line makes the rewritten file larger than the 1024-byte limit held during
    // the first OK only.
    dir.Write("tamblix.ini", kFile + "Page Text = " + std::string(3000, 'p') + "\r\n");
    const std::string before = dir.Read("tamblix.ini");
    const Outcome out = RunModal([&](CSetupDlg& dlg) {
        {
            ScopedFileSizeLimit limit(1024);
            dlg.accept();
        }
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dir.Read("tamblix.ini"), before);
        // The failed write leaves the old bytes and no other file beside them, such as a partly
        // written copy.
        EXPECT_THAT(FolderEntries(dir.path()), ElementsAre("tamblix.ini"));
        // Once the disk has room again, OK goes through.
        dlg.accept();
    });
    EXPECT_EQ(out.result, IDOK);
    // The write error uses the stop icon and brings no changes notice; that notice follows only
    // the second, successful OK.
    EXPECT_THAT(Boxes(), ElementsAre(FakeMessageBoxes::Box{"The disk is full while writing "
                                                           "tamblix.ini.",
                                                           MB_OK | MB_ICONSTOP},
                                     FakeMessageBoxes::Box{kChanges, MB_OK | MB_ICONEXCLAMATION}));
}

// ---- Browse, Cancel, Escape -----------------------------------------------------

TEST_F(SetupDialogTest, BrowseAsksForJpegImages) {
    RunModal([&](CSetupDlg&) { QTest::mouseClick(Button(1002), Qt::LeftButton); });
    EXPECT_THAT(chooser.asked,
                ElementsAre(std::pair<std::string, std::string>{"Jpeg Images (*.jpg)", "*.jpg"}));
}

TEST_F(SetupDialogTest, BrowsePutsTheCopyBackAndUndoesTypedRefresh) {
    chooser.answer = "/pictures/new.jpg";
    const Outcome out = RunModal([&](CSetupDlg& dlg) {
        Edit(1014)->clear();
        QTest::keyClicks(Edit(1014), "77");
        // Picking a file puts its path in the image box and sets the refresh box back to the value
        // read on opening, 5, dropping the typed 77.
        dlg.OnBrowse();
        EXPECT_EQ(Edit(1015)->text(), "/pictures/new.jpg");
        EXPECT_EQ(Edit(1014)->text(), "5") << "the unsaved value returns";
        dlg.accept();
    });
    EXPECT_EQ(out.result, IDOK);
    SetupRecord expected = KFileCopy();
    expected.imageFile = "/pictures/new.jpg";
    EXPECT_EQ(dir.Read("tamblix.ini"), SetupLayout(expected, 70000));
}

TEST_F(SetupDialogTest, ChooserCancelledChangesNothing) {
    const Outcome out = RunModal([&](CSetupDlg& dlg) {
        Edit(1014)->clear();
        QTest::keyClicks(Edit(1014), "77");
        dlg.OnBrowse();
        EXPECT_EQ(Edit(1015)->text(), "/old/cam.jpg");
        EXPECT_EQ(Edit(1014)->text(), "77");
        // A cancelled chooser leaves both boxes as they were and writes nothing.
        EXPECT_EQ(dir.Read("tamblix.ini"), kFile) << "Browse wrote the file";
        dlg.accept();
    });
    EXPECT_EQ(out.result, IDOK);
    EXPECT_FALSE(out.stayedOpen);
    // OK writes the old image file and what was typed, as if Browse never ran.
    SetupRecord expected = KFileCopy();
    expected.refreshMinutes = 77;
    EXPECT_EQ(dir.Read("tamblix.ini"), SetupLayout(expected, 70000));
}

struct CancelCase {
    const char* name;
    void (*cancel)(CSetupDlg&);
};

// Cancel, Escape pressed in the refresh box and closing the window must each end the dialog with
// IDCANCEL.
const CancelCase kCancels[] = {
    {"CancelButton",
     [](CSetupDlg& d) {
         QTest::mouseClick(qobject_cast<QPushButton*>(d.Control(2)), Qt::LeftButton);
     }},
    {"Escape", [](CSetupDlg& d) { QTest::keyClick(d.Control(1014), Qt::Key_Escape); }},
    {"CloseBox", [](CSetupDlg& d) { d.close(); }},
};

class CancelWays : public SetupDialogTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelWays, AfterBrowseWritesNothing) {
    chooser.answer = "/pictures/new.jpg";
    const Outcome out = RunModal([&](CSetupDlg& dlg) {
        dlg.OnBrowse();
        // Edits made after Browse must be dropped along with the chosen path.
        Edit(1014)->setText("9");
        GetParam().cancel(dlg);
    });
    EXPECT_EQ(out.result, IDCANCEL);
    EXPECT_FALSE(out.stayedOpen);
    EXPECT_EQ(dir.Read("tamblix.ini"), kFile);
    EXPECT_THAT(FolderEntries(dir.path()), ElementsAre("tamblix.ini"));
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, CancelWays, ::testing::ValuesIn(kCancels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupDialogTest, ReadOnlyValuesKeepTheirBytesThroughTheDialog) {
    // Not valid in the locale's encoding: must not be rewritten by the boxes.
    const std::string latin1Login = "Login = ren\xe9\r\n";
    // kFile already holds Login and File 1 lines; these later ones are the ones written back, byte
    // for byte, though neither box was edited.
    dir.Write("tamblix.ini", kFile + latin1Login + "File 1 = /img/caf\xe9.jpg\r\n");
    RunModal([](CSetupDlg& dlg) { dlg.accept(); });
    const std::string written = dir.Read("tamblix.ini");
    EXPECT_NE(written.find("Login = ren\xe9\r\n"), std::string::npos);
    EXPECT_NE(written.find("File 1 = /img/caf\xe9.jpg\r\n"), std::string::npos);
}

} // namespace
