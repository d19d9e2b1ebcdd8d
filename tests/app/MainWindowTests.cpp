/*
 * Tests CControllerDlg built by MainWindowWorld. The window is mostly not shown, and the tests
 * check what creation, initialisation, commands, events, help and the closing paths produce. Most
 * assertions read two records: the shared call log, where the fakes write each call as text, and
 * the scripted boxes, which keep every message box shown and answer IDOK. Keys are sent straight
 * to their target with QApplication::sendEvent, so they skip the window system and need no focus
 * or exposed window. Parameterised suites pass gtest a name function so each case gets a readable
 * name.
 */
#include "MainWindowFixture.h"
#include "OddFiles.h"
#include "app/AboutDlg.h"
#include "app/ControllerApp.h"
#include "app/DialogTemplates.h"
#include "app/Resources.h"
#include "app/ServiceAddress.h"
#include "components/ClassIds.h"
#include "controls/LinkLabel.h"
#include "platform/DialogUnits.h"
#include "platform/FileError.h"
#include "settings/MainSettings.h"
#include "skins/SkinButton.h"
#include "skins/SkinComponents.h"
#include "skins/SkinForm.h"
#include "skins/SkinLabel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QProgressBar>
#include <QTextBrowser>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using namespace ControlIds;

class MainWindow : public ::testing::Test {
protected:
    std::unique_ptr<CControllerDlg> Created(const StringTable& strings = StringTable::Program(),
                                            std::string programPath = {}) {
        auto dlg = world.MakeWindow(strings, std::move(programPath));
        // Create builds the controls and runs initialisation. Its result is only checked with
        // EXPECT, so the test's later checks still run and report if it returns false.
        EXPECT_TRUE(dlg->Create());
        return dlg;
    }
    SkinButton* Button(CControllerDlg& dlg, int id) {
        // This yields null when the component under id is not a SkinButton, so callers that
        // dereference it rely on id naming a skin button.
        return dynamic_cast<SkinButton*>(dlg.HostedComponent(id));
    }
    void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Only a press is sent, with no release, delivered directly to target.
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
    }

    ScopedTestDir dir;
    MainWindowWorld world;
};

// ---- Creation -------------------------------------------------------------

TEST_F(MainWindow, CreatesTheControlsInTemplateOrderAtTheirPlaces) {
    auto dlg = Created();
    // This is the template's creation order, not ascending id: 1036 comes before 1030, and 1024
    // comes near the end.
    EXPECT_THAT(dlg->CreationOrder(), ElementsAre(1000, 1020, 1025, 1026, 1027, 1028, 1029, 1031,
                                                  1036, 1030, 1042, 1032, 1040, 1024, 1033));
    const DialogUnits du(dlg->font());
    EXPECT_EQ(dlg->size(), QSize(du.X(331), du.Y(181)));
    for (const ControlTemplate& c : MainWindowTemplate().controls) {
        QWidget* w = dlg->ControlWidget(c.id);
        if (c.id == kFtp) {
            // The file transfer component is no window: it is only owned.
            EXPECT_EQ(w, nullptr);
            EXPECT_EQ(dlg->HostedComponent(c.id), world.ftp);
            continue;
        }
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_EQ(w->parentWidget(), dlg.get()) << c.id;
        // Pixels are derived from the template's dialog units through the window's own font, the
        // same way the window places its controls.
        const QRect placed = du.ToPixels(c.left, c.top, c.width, c.height);
        if (c.id == kLinkLabel) {
            // Fitted to its text, keeping its left edge and vertical centre.
            const QFontMetrics text(w->font());
            // spare is halved with integer division. For example, a placed height of 13 and a text
            // height of 10 give spare 3: the top moves down 1 and the height becomes 13 - 2 = 11,
            // so the odd pixel stays inside the label.
            const int spare = placed.height() - text.height();
            EXPECT_EQ(w->geometry(), QRect(placed.x(), placed.y() + spare / 2,
                                           text.horizontalAdvance(dlg->LinkLabel()->text()),
                                           placed.height() - 2 * (spare / 2)));
            continue;
        }
        EXPECT_EQ(w->geometry(), placed) << c.id;
    }
    EXPECT_EQ(dlg->windowTitle(), "Corvalen Controller");
    EXPECT_FALSE(dlg->windowIcon().isNull());
}

TEST_F(MainWindow, ButtonsAndStatusLineGetTheirStoredCaptionsAndFont) {
    auto dlg = Created();
    EXPECT_EQ(Button(*dlg, kStart)->text(), "Start");
    EXPECT_EQ(Button(*dlg, kVideoConnect)->text(), "Video Connect");
    EXPECT_EQ(Button(*dlg, kShowHide)->text(), "Show / Hide");
    EXPECT_DOUBLE_EQ(Button(*dlg, kHelp)->font().pointSizeF(), 8.25);
    EXPECT_FALSE(Button(*dlg, kHelp)->font().bold());
    auto* status = dynamic_cast<SkinLabel*>(dlg->HostedComponent(kStatusLine));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), "Click Start to begin ...");
    EXPECT_DOUBLE_EQ(status->font().pointSizeF(), 8.25);
    // The link label's text must equal what ServiceWebAddress returns.
    EXPECT_EQ(dlg->LinkLabel()->text().toStdString(), ServiceWebAddress());
}

TEST_F(MainWindow, OnlyTheVideoAndTransferComponentsAreTabStops) {
    auto dlg = Created();
    for (const ControlTemplate& c : MainWindowTemplate().controls)
        if (QWidget* w = dlg->ControlWidget(c.id)) {
            // The ftp component has no widget, so the if skips it; of the controls left, only the
            // video widget may take tab focus.
            EXPECT_EQ(bool(w->focusPolicy() & Qt::TabFocus), c.id == kVideo) << c.id;
        }
}

TEST_F(MainWindow, MissingComponentClassAbandonsTheWindowSilently) {
    // This registry lacks the video capture class, so creation fails before any control is made.
    ComponentRegistry partial;
    RegisterSkinComponents(partial);
    partial.Register(ClassIds::FtpClient,
                     [this] { return std::make_unique<RecordingComponent>("ftp", &world.log); });
    CControllerDlg dlg({partial, world.values, world.settings, world.boxes});
    // DoModal reports the failure as -1 and never shows the window.
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_THAT(dlg.CreationOrder(), IsEmpty());
    // Zero children means no control widget is left parented to the window after the failed
    // creation.
    EXPECT_EQ(dlg.findChildren<QWidget*>().size(), 0);
    EXPECT_THAT(world.boxes.shown, IsEmpty());
    EXPECT_THAT(world.log.entries(), IsEmpty()); // no initialisation ran
}

TEST_F(MainWindow, ApplicationEndsWithoutAMessageWhenAComponentIsMissing) {
    ComponentRegistry partial;
    RegisterSkinComponents(partial);
    // The application takes ownership of the boxes, so a raw pointer is kept first to inspect them
    // afterwards.
    auto boxes = std::make_unique<ScriptedBoxes>();
    ScriptedBoxes* shown = boxes.get();
    int argc = 1;
    char name[] = "corvalen-controller";
    char* argv[] = {name, nullptr};
    CControllerApp app(argc, argv, std::move(partial), nullptr, std::move(boxes));
    // With a component class missing, InitInstance returns 0, which ends the application without
    // any box being shown.
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_THAT(shown->shown, IsEmpty());
}

// ---- Initialisation -------------------------------------------------------

TEST_F(MainWindow, InitialisationReadsSettingsAppliesTheSkinAndStartsTheVideo) {
    // fileContents is what FakeSettings copies into record on load, so the skin path reaches the
    // window only through LoadSettings.
    world.settings.fileContents.skinFile = "skins/blue.skn";
    dir.Write("skins/blue.skn", "[Skin]\nFormat=1\n");
    auto dlg = Created();
    // The order is checked exactly: the settings load first, then the put of 52 and then the put
    // of 44 on the video component, both with true.
    EXPECT_THAT(world.log.entries(),
                ElementsAre("settings.load", "video.put 52 true", "video.put 44 true"));
    auto* form = dynamic_cast<SkinForm*>(dlg->HostedComponent(kSkinForm));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->skinFile(), "skins/blue.skn");
    // Each listed skin button, and the status line below, must be bound to the same form the skin
    // was applied to.
    for (int id : {1025, 1026, 1027, 1028, 1029, 1031, 1030, 1032, 1033})
        EXPECT_EQ(Button(*dlg, id)->boundForm(), static_cast<ISkinForm*>(form)) << id;
    auto* status = dynamic_cast<SkinLabel*>(dlg->HostedComponent(kStatusLine));
    EXPECT_EQ(status->boundForm(), static_cast<ISkinForm*>(form));
    EXPECT_THAT(world.boxes.shown, IsEmpty());
    // Focus ends on the video widget, the only tab stop.
    EXPECT_EQ(dlg->focusWidget(), static_cast<QWidget*>(world.video));
}

TEST_F(MainWindow, FailingSettingsReadIsShownAndEndsTheInitialisationThere) {
    // This throws from inside LoadSettings, before record is assigned; the error's text appears
    // unchanged in the box.
    world.settings.failLoad = [] { throw FileError(FileError::Cause::NotFound, "tamblix.ini"); };
    auto dlg = Created();
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].text, "tamblix.ini was not found.");
    EXPECT_EQ(world.boxes.shown[0].type, unsigned(MB_OK | MB_ICONSTOP));
    // No skin, and the video properties not set; the window runs all the same.
    EXPECT_THAT(world.log.entries(), ElementsAre("settings.load"));
    EXPECT_EQ(dynamic_cast<SkinForm*>(dlg->HostedComponent(kSkinForm))->skinFile(), "");
    EXPECT_EQ(Button(*dlg, kStart)->boundForm(), nullptr);
    // Status updates still reach the label after an initialisation that stopped early.
    dlg->ShowStatus("still alive");
    EXPECT_EQ(dynamic_cast<SkinLabel*>(dlg->HostedComponent(kStatusLine))->text(), "still alive");
}

TEST_F(MainWindow, FailingVideoStartIsShownAfterTheSkinIsApplied) {
    // Registering the class again replaces the world's factory, so the window gets this fake. The
    // log then ends at the put of 52, with no put of 44, so initialisation stops at the failed put
    // and shows a stop box.
    world.registry.Register(ClassIds::VideoCapture, [this] {
        auto c = std::make_unique<FakeVideoWidget>(&world.log);
        c->FailOn(52, CallKind::PropertyPut);
        world.video = c.get();
        return c;
    });
    auto dlg = Created();
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].type, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_THAT(world.log.entries(), ElementsAre("settings.load", "video.put 52 true"));
}

// ---- System menu and About box ---------------------------------------------

TEST_F(MainWindow, SystemMenuEndsWithSeparatorAboutItemAndOptions) {
    auto dlg = Created();
    // Only the last three actions are checked; the system items before them are not pinned.
    const auto actions = dlg->SystemMenu()->actions();
    ASSERT_GE(actions.size(), 3);
    EXPECT_TRUE(actions[actions.size() - 3]->isSeparator());
    EXPECT_EQ(actions[actions.size() - 2]->text(), "&About Corvalen...");
    // Each action's data holds the system command it sends.
    EXPECT_EQ(actions[actions.size() - 2]->data().toUInt(), 0x0010u);
    EXPECT_EQ(actions.back()->text(), "&Options...");
    EXPECT_EQ(actions.back()->data().toUInt(), 0x0020u);
}

TEST_F(MainWindow, EmptyString101AddsNeitherSeparatorNorAboutItem) {
    // String 101 is replaced by an empty string.
    const StringTable noAbout({{101, ""}});
    auto dlg = Created(noAbout);
    const auto actions = dlg->SystemMenu()->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_FALSE(actions.back()->isSeparator());
    EXPECT_NE(actions.back()->data().toUInt(), 0x0010u);
    // Masking off the low four bits checks that no action anywhere falls in 0x0010 to 0x001F.
    for (QAction* a : actions)
        EXPECT_NE(a->data().toUInt() & 0xFFF0, 0x0010u);
    // The command itself still opens the box.
    ModalCloser closer;
    // The closer is armed before the command, so its zero-delay check runs inside the About box's
    // modal loop and closes it.
    closer.Arm();
    dlg->OnSysCommand(0x0010);
    EXPECT_EQ(closer.title(), "About Corvalen");
}

struct SysCommandCase {
    const char* name;
    unsigned command;
    bool opensAbout;
};

// gtest prints each case by its name instead of dumping the struct's bytes.
void PrintTo(const SysCommandCase& c, std::ostream* os) {
    *os << c.name;
}

class SystemCommands : public MainWindow, public ::testing::WithParamInterface<SysCommandCase> {};

TEST_P(SystemCommands, OnlyTheAboutRangeOpensTheAboutBox) {
    auto dlg = Created();
    dlg->show();
    bool closed = false;
    // finished would fire if a system command closed the main window; none of these commands may
    // close it.
    QObject::connect(dlg.get(), &QDialog::finished, dlg.get(), [&] { closed = true; });
    ModalCloser closer;
    closer.Arm();
    dlg->OnSysCommand(GetParam().command);
    // For commands that open no box, this lets the armed closer run, find no modal widget and
    // leave the title empty.
    QCoreApplication::processEvents();
    EXPECT_EQ(closer.title(), GetParam().opensAbout ? "About Corvalen" : "");
    EXPECT_FALSE(closed);
    EXPECT_TRUE(dlg->isVisible());
}

// The About command is matched with the low four bits ignored: 0x0010, 0x0013 and 0x001F open the
// box. The neighbours 0x000F and 0x0020, zero, and the standard system commands do not.
INSTANTIATE_TEST_SUITE_P(Commands, SystemCommands,
                         ::testing::Values(SysCommandCase{"About", 0x0010, true},
                                           SysCommandCase{"AboutLowBits", 0x0013, true},
                                           SysCommandCase{"AboutTop", 0x001F, true},
                                           SysCommandCase{"Zero", 0x0000, false},
                                           SysCommandCase{"Below", 0x000F, false},
                                           SysCommandCase{"Above", 0x0020, false},
                                           SysCommandCase{"KeyMenu", 0xF100, false},
                                           SysCommandCase{"Minimize", 0xF020, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindow, F1InTheAboutBoxAsksForItsOwnContext) {
    dir.Write("corvalen-controller.HLP",
              "<html><body><a name=\"context-20064\"></a>About</body></html>");
    // Given this program path, the window looks for its help in corvalen-controller.HLP in the
    // same directory.
    auto dlg = Created(StringTable::Program(), dir.File("corvalen-controller"));
    std::vector<int> asked;
    // The callback records each template id it is asked for, then forwards it to the window's
    // help.
    CAboutDlg about(dlg.get(), [&](int templateId) {
        asked.push_back(templateId);
        dlg->Help().ContextHelp(templateId);
    });
    about.show();
    PressKey(&about, Qt::Key_F1);
    ASSERT_NE(dlg->HelpWindowShown(), nullptr);
    EXPECT_EQ(dlg->HelpWindowShown()->anchor(), "context-20064");
    PressKey(&about, Qt::Key_F1, Qt::ShiftModifier); // not the Help command
    EXPECT_THAT(asked, ElementsAre(Resources::IDD_ABOUTBOX)) << "Shift+F1 asked for help";
    EXPECT_TRUE(about.isVisible());
}

TEST_F(MainWindow, AboutBoxShowsVersionAndWebAddress) {
    auto dlg = Created();
    CAboutDlg about(dlg.get());
    EXPECT_EQ(about.windowTitle(), "About Corvalen");
    EXPECT_EQ(about.text(1101)->text(), "Corvalen Controller 1.0");
    EXPECT_FALSE(about.text(1102)->text().isEmpty());
    EXPECT_EQ(about.text(1103)->text().toStdString(), ServiceWebAddress());
    const DialogUnits du(about.font());
    EXPECT_EQ(about.size(), QSize(du.X(235), du.Y(66)));
    // The OK button is found by its object name "1".
    auto* ok = about.findChild<QPushButton*>("1");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(ok->geometry(), du.ToPixels(178, 7, 50, 14));
    about.show();
    ok->click();
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

// ---- Status line and progress bar ------------------------------------------

TEST_F(MainWindow, StatusLineKeepsOnlyTheLastText) {
    auto dlg = Created();
    dlg->ShowStatus("Capturing...");
    dlg->ShowStatus("Done...");
    auto* status = dynamic_cast<SkinLabel*>(dlg->HostedComponent(kStatusLine));
    EXPECT_EQ(status->text(), "Done...");
}

struct ProgressEvent {
    const char* name;
    int16_t percent;
    int shown;
};

class ProgressBarEvents : public MainWindow, public ::testing::WithParamInterface<ProgressEvent> {};

TEST_P(ProgressBarEvents, ShowTheNearerEndOrZeroWhenDone) {
    auto dlg = Created();
    dlg->ProgressBar()->setRange(0, 10); // the event sets the range every time
    dlg->ProgressBar()->setValue(7);
    // The third argument carries the percentage as a 16-bit value; the first two are not checked
    // by these cases.
    std::vector<Variant> args{Variant::Int32(1), Variant::Int32(2),
                              Variant::Int16(GetParam().percent)};
    // Event 8 from the transfer component drives the bar. It resets the range to 0 to 100 before
    // setting the value, so the 0 to 10 range and the 7 set above are replaced.
    EXPECT_TRUE(world.ftp->Fire(8, args));
    EXPECT_EQ(dlg->ProgressBar()->minimum(), 0);
    EXPECT_EQ(dlg->ProgressBar()->maximum(), 100);
    EXPECT_EQ(dlg->ProgressBar()->value(), GetParam().shown);
}

// 100 shows as 0 because the transfer is done. Values below 0 clamp to 0 and values above 100
// clamp to 100, while 50 and 99 show as they are.
INSTANTIATE_TEST_SUITE_P(Values, ProgressBarEvents,
                         ::testing::Values(ProgressEvent{"Half", 50, 50},
                                           ProgressEvent{"Done", 100, 0},
                                           ProgressEvent{"Negative", -5, 0},
                                           ProgressEvent{"Above", 250, 100},
                                           ProgressEvent{"Almost", 99, 99}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Component events --------------------------------------------------------

TEST_F(MainWindow, UnhandledEventsAreIgnoredWithArgumentsUnchanged) {
    auto dlg = Created();
    // The log is cleared so only calls made while the event is handled remain.
    world.log.Clear();
    std::vector<Variant> args{Variant::Int32(640), Variant::Int32(480), Variant::Bool(true)};
    // Event 1 has no handler: its arguments come back unchanged, and nothing is called or shown.
    EXPECT_TRUE(world.video->Fire(1, args));
    EXPECT_THAT(args, ElementsAre(Variant::Int32(640), Variant::Int32(480), Variant::Bool(true)));
    EXPECT_THAT(world.log.entries(), IsEmpty());
    EXPECT_THAT(world.boxes.shown, IsEmpty());
}

TEST_F(MainWindow, ButtonsRunTheirVideoCommands) {
    auto dlg = Created();
    world.log.Clear();
    Button(*dlg, kFormat)->click();
    Button(*dlg, kShowHide)->click();
    Button(*dlg, kVideoConnect)->click();
    // Format calls 29, then puts 44. Show/Hide reads 17 and writes the opposite; the fake starts
    // at true, so it writes false. Video Connect calls 34, calls 51 with 0, then puts 44.
    EXPECT_THAT(world.log.entries(),
                ElementsAre("video.call 29", "video.put 44 true", "video.get 17",
                            "video.put 17 false", "video.call 34", "video.call 51 0",
                            "video.put 44 true"));
}

TEST_F(MainWindow, EventHandlerErrorIsSwallowedAndTheWindowStaysUsable) {
    auto dlg = Created();
    // Only the first call of 28 fails. That click logs the call, shows no box and skips the put of
    // 44, and the second click completes normally.
    world.video->FailOn(28, CallKind::Method, 1);
    world.log.Clear();
    Button(*dlg, kSource)->click();
    EXPECT_THAT(world.log.entries(), ElementsAre("video.call 28"));
    EXPECT_THAT(world.boxes.shown, IsEmpty());
    Button(*dlg, kSource)->click();
    EXPECT_THAT(world.log.entries(),
                ElementsAre("video.call 28", "video.call 28", "video.put 44 true"));
}

TEST_F(MainWindow, CommandButtonsReachTheirCallPoints) {
    auto dlg = Created();
    std::vector<std::string> ran;
    // The commands are given in this order: start, the timer taking seconds, settings, then skin.
    dlg->SetCommands({[&] { ran.push_back("start"); },
                      [&](int seconds) { ran.push_back("timer " + std::to_string(seconds)); },
                      [&] { ran.push_back("settings"); }, [&] { ran.push_back("skin"); }});
    Button(*dlg, kStart)->click();
    Button(*dlg, kSettings)->click();
    Button(*dlg, kSkin)->click();
    // OnTimer passes 1 as the seconds to the timer command.
    dlg->OnTimer();
    EXPECT_THAT(ran, ElementsAre("start", "settings", "skin", "timer 1"));
}

TEST_F(MainWindow, ErrorEscapingTheTimerIsShownInAStopBox) {
    auto dlg = Created();
    // Only the timer command is set; the message of the exception it throws becomes the box's
    // text.
    dlg->SetCommands(
        {{}, [](int) { throw std::runtime_error("Corv2.ini was not found."); }, {}, {}});
    // HandleTimerMessage catches what escapes the timer command and shows it in a stop box instead
    // of letting it propagate.
    dlg->HandleTimerMessage();
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].text, "Corv2.ini was not found.");
    EXPECT_EQ(world.boxes.shown[0].type, unsigned(MB_OK | MB_ICONSTOP));
}

// ---- Help ----------------------------------------------------------------------

// Anything but a small regular file under the help file's name, and no file
// at all, is reported at once.
class OddHelpFile : public MainWindow, public ::testing::WithParamInterface<OddFile> {};

TEST_P(OddHelpFile, SaysHelpCannotBeLaunched) {
    // make builds that kind of odd file at the help path; the Missing case builds nothing.
    GetParam().make(dir.File("corvalen-controller.HLP"));
    auto dlg = Created(StringTable::Program(), dir.File("corvalen-controller"));
    Button(*dlg, kHelp)->click();
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].text, "Failed to launch help.");
    EXPECT_EQ(world.boxes.shown[0].type, unsigned(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(dlg->HelpWindowShown(), nullptr);
}

std::vector<OddFile> HelpFileCases() {
    // The no-file case is put in front of the shared odd-file kinds.
    std::vector<OddFile> cases{{"Missing", [](const std::string&) {}, FileError::Cause::NotFound}};
    cases.insert(cases.end(), std::begin(kOddFiles), std::end(kOddFiles));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddHelpFile, ::testing::ValuesIn(HelpFileCases()), OddFileName);

TEST_F(MainWindow, HelpButtonShowsContentsAndF1TheWindowsContext) {
    dir.Write("corvalen-controller.HLP",
              "<html><body><h1>Help</h1><a name=\"context-20066\"></a>Main</body></html>");
    auto dlg = Created(StringTable::Program(), dir.File("corvalen-controller"));
    // The Help button opens the contents with no anchor; F1 on the window then moves the help to
    // the window's own context.
    Button(*dlg, kHelp)->click();
    ASSERT_NE(dlg->HelpWindowShown(), nullptr);
    EXPECT_TRUE(dlg->HelpWindowShown()->isVisible());
    EXPECT_EQ(dlg->HelpWindowShown()->anchor(), "");
    EXPECT_TRUE(dlg->HelpWindowShown()->browser()->toPlainText().contains("Help"));
    PressKey(dlg.get(), Qt::Key_F1);
    EXPECT_EQ(dlg->HelpWindowShown()->anchor(), "context-20066");
    EXPECT_THAT(world.boxes.shown, IsEmpty());
}

TEST_F(MainWindow, ShippedHelpFileHasTheContextsThatF1Opens) {
    // This reads the help file from the source tree, the one that ships, rather than a copy
    // written by the test.
    const std::string source = CORVALEN_SOURCE_DIR;
    const std::string html = [&] {
        QFile f(QString::fromStdString(source + "/res/help.html"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().toStdString();
    }();
    // These are the contexts the main window, the About box and the setup dialog open on F1.
    EXPECT_NE(html.find("name=\"context-20066\""), std::string::npos);
    EXPECT_NE(html.find("name=\"context-20064\""), std::string::npos);
    EXPECT_NE(html.find("name=\"context-20083\""), std::string::npos);
}

// ---- Closing -------------------------------------------------------------------

TEST_F(MainWindow, EnterStopsTimer1AndClosesWithOk) {
    auto dlg = Created();
    dlg->show();
    // Timer1 is running so the test can check that Return stops it before the window closes.
    dlg->Timer1().Start(1000);
    Button(*dlg, kStart)->setFocus();
    bool started = false;
    dlg->SetCommands({[&] { started = true; }, {}, {}, {}});
    PressKey(Button(*dlg, kStart), Qt::Key_Return);
    EXPECT_FALSE(started); // a skin button is no default button
    EXPECT_FALSE(dlg->Timer1().IsRunning());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(world.settings.saved);
    // Closing writes no settings and leaves the test directory empty.
    EXPECT_TRUE(QDir(QString::fromStdString(dir.path())).isEmpty());
}

struct CancelRoute {
    const char* name;
    std::function<void(CControllerDlg&)> close;
};

class CancelRoutes : public MainWindow, public ::testing::WithParamInterface<CancelRoute> {};

TEST_P(CancelRoutes, CloseWithCancelAndWriteNothing) {
    auto dlg = Created();
    dlg->show();
    // Each route closes the window by a different path, and every one must end Rejected with
    // nothing saved.
    GetParam().close(*dlg);
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(world.settings.saved);
    EXPECT_TRUE(QDir(QString::fromStdString(dir.path())).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Routes, CancelRoutes,
    ::testing::Values(CancelRoute{"Escape",
                                  [](CControllerDlg& d) {
                                      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape,
                                                      Qt::NoModifier);
                                      QApplication::sendEvent(&d, &press);
                                  }},
                      CancelRoute{"CloseBox", [](CControllerDlg& d) { d.close(); }},
                      CancelRoute{"CloseInSystemMenu",
                                  [](CControllerDlg& d) { d.OnSysCommand(0xF060); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Screenshot ------------------------------------------------------------------

// The part of `image` that differs from its corner colour, in pixels.
int InkIn(const QImage& image) {
    // The top-left pixel is taken as the background, so an image of a single colour counts 0.
    const QRgb ground = image.pixel(0, 0);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixel(x, y) != ground;
    return ink;
}

TEST(MainWindowPicture, ShowsEveryControlOnTopAtItsPlace) {
    ScopedTestDir dir;
    MainWindowWorld world;
    auto dlg = world.MakeWindow();
    ASSERT_TRUE(dlg->Create());
    dlg->ShowStatus("Click Start to begin ...");
    dlg->show();
    QCoreApplication::processEvents();
    // RGB32 matches the format of the control renders it is compared with, so QImage equality
    // compares pixels and not formats.
    const QImage shot = dlg->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), dlg->size());

    // Where the template puts a control, the window shows that control's
    // own picture: no other control covers it, and it draws something (a
    // caption, a text, a frame).
    for (int id : {kStart, kVideoConnect, kSettings, kSource, kFormat, kCompression, kShowHide,
                   kSkin, kHelp, kStatusLine, kLinkLabel, kProgress, kVideo}) {
        QWidget* w = dlg->ControlWidget(id);
        ASSERT_NE(w, nullptr) << id;
        QImage own(w->size(), QImage::Format_RGB32);
        // It is filled with the window colour first, so areas the control leaves unpainted match
        // what the screenshot shows behind it.
        own.fill(dlg->palette().color(QPalette::Window)); // what shows through
        w->render(&own);
        // If another control overlaps this one, or this one is drawn away from its geometry, the
        // region differs from the control's own render.
        const QImage there = shot.copy(w->geometry());
        EXPECT_EQ(there, own) << "control " << id << " is covered or drawn elsewhere";
        // Without this check, a control that paints nothing but background would still pass the
        // equality check above.
        EXPECT_GT(InkIn(there), 0) << "control " << id << " draws nothing";
    }
}

} // namespace

namespace {

TEST(MainWindowWithSettingsFile, MissingSettingsFileIsShownAndTheWindowOpensWithoutSkin) {
    ScopedTestDir dir;
    MainWindowWorld world;
    MainSettings settings(world.values);
    // The real MainSettings finds no tamblix.ini. Its error stops initialisation, yet Create still
    // succeeds.
    CControllerDlg dlg({world.registry, world.values, settings, world.boxes});
    ASSERT_TRUE(dlg.Create());
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_EQ(world.boxes.shown[0].text, "tamblix.ini was not found.");
    EXPECT_EQ(world.boxes.shown[0].type, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_THAT(world.log.entries(), IsEmpty()); // no skin, no video start
    EXPECT_FALSE(dir.Exists("tamblix.ini"));     // nothing written either
}

} // namespace
