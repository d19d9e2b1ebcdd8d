// Skins in the real window: applied at start-up after the settings are read,
// and chosen with the Skin button (the chooser answered in advance).
#include "MainWindowFixture.h"
#include "app/DialogTemplates.h"
#include "controls/LinkLabel.h"
#include "platform/QtFileChooser.h"
#include "skins/Skin.h"
#include "skins/SkinButton.h"
#include "skins/SkinCommand.h"
#include "skins/SkinForm.h"
#include "skins/SkinLabel.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <gmock/gmock.h>

using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using namespace ControlIds;

// Points at a skin file under the source tree's res/skins folder, not at a copy in the test
// directory.
std::string ShippedSkin(const std::string& name) {
    return std::string(CORVALEN_SOURCE_DIR) + "/res/skins/" + name;
}

// A chooser that asks nothing: each OpenFile call adds one to opened and returns answer, both
// arguments unused. An empty answer therefore acts as a cancelled pick.
class AnsweredChooser : public IFileChooser {
public:
    std::optional<std::string> OpenFile(const std::string&, const std::string&) override {
        ++opened;
        return answer;
    }
    std::optional<std::string> answer;
    int opened = 0;
};

class WindowSkin : public ::testing::Test {
protected:
    // Creates and shows the window from the fixture world, then handles pending events before the
    // test looks. A failed Create is recorded as a failure, but the window is still returned.
    std::unique_ptr<CControllerDlg> Shown() {
        auto dlg = world.MakeWindow();
        EXPECT_TRUE(dlg->Create());
        dlg->show();
        QApplication::processEvents();
        return dlg;
    }
    // Null when the hosted component is not a SkinForm.
    SkinForm* Form(CControllerDlg& dlg) {
        return dynamic_cast<SkinForm*>(dlg.HostedComponent(kSkinForm));
    }
    // The skin each of the ten controls draws with.
    std::vector<const Skin*> ControlSkins(CControllerDlg& dlg) {
        std::vector<const Skin*> skins;
        // Buttons come first, in the order MainWindowSkinControls lists them, and the status line
        // comes last. An entry is null when a control draws the plain look.
        for (int id : MainWindowSkinControls().buttons)
            skins.push_back(dynamic_cast<SkinButton*>(dlg.HostedComponent(id))->skin());
        skins.push_back(dynamic_cast<SkinLabel*>(dlg.HostedComponent(kStatusLine))->skin());
        return skins;
    }
    // Pending events are handled first so a repaint asked for by a skin change has happened. The
    // widget is then grabbed, and one pixel is read in its own coordinates.
    static QColor Pixel(QWidget* w, QPoint at) {
        QApplication::processEvents();
        return w->grab().toImage().pixelColor(at);
    }

    // dir is declared before world, so it is built first and destroyed after world.
    ScopedTestDir dir;
    MainWindowWorld world;
};

// Every control must point at the very Skin object the form holds, not an equal copy. Pixels
// inside the Start button and the window corner must match the skin's colours, and no message box
// may appear.
TEST_F(WindowSkin, StartUpAppliesTheSkinNamedInTheSettings) {
    world.settings.fileContents.skinFile = ShippedSkin("midnight.skn");
    auto dlg = Shown();
    const Skin* skin = Form(*dlg)->CurrentSkin().get();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->name, "Midnight");
    EXPECT_THAT(ControlSkins(*dlg), ::testing::Each(skin));
    EXPECT_EQ(Pixel(dlg->ControlWidget(kStart), {3, 8}), skin->button.normal.face);
    EXPECT_EQ(Pixel(dlg.get(), {2, 2}), skin->window.background);
    EXPECT_THAT(world.boxes.shown, IsEmpty());
}

TEST_F(WindowSkin, TheLinkTakesTheSkinsLinkColoursAndGivesThemBack) {
    world.settings.fileContents.skinFile = ShippedSkin("midnight.skn");
    auto dlg = Shown();
    CLinkLabel* link = dlg->LinkLabel();
    ASSERT_NE(link, nullptr);
    const Skin* skin = Form(*dlg)->CurrentSkin().get();
    EXPECT_EQ(link->normalColor, skin->link.text);
    EXPECT_EQ(link->visitedColor, skin->link.visited);
    // The palette is checked as well as the fields, so the new colour shows without waiting for a
    // state change.
    EXPECT_EQ(link->palette().color(QPalette::WindowText), skin->link.text) << "shown at once";

    // With the skin file cleared and the controls bound again, the link's fields and palette
    // return to the colours it uses without a skin.
    dlg->SkinFormControl().SetSkinFile("");
    dlg->BindSkinControls();
    EXPECT_EQ(link->normalColor, QColor(0, 0, 238));
    EXPECT_EQ(link->visitedColor, QColor(85, 26, 139));
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 238));
}

// The skin file holds a colour with a non-hex digit. Loading it must show exactly one OK box with
// a stop icon, naming the file and the bad entry. All controls are left in the plain look, and the
// log shows the video settings still being put after the settings load.
TEST_F(WindowSkin, AStartUpSkinThatFailsIsShownAndTheCameraStartsAllTheSame) {
    dir.Write("broken.skn", "[Skin]\nFormat=1\n[Button]\nFace=#12345g\n");
    world.settings.fileContents.skinFile = dir.File("broken.skn");
    auto dlg = Shown();
    ASSERT_EQ(world.boxes.shown.size(), 1u);
    EXPECT_THAT(world.boxes.shown[0].text, HasSubstr(dir.File("broken.skn")));
    EXPECT_THAT(world.boxes.shown[0].text, HasSubstr("[Button] Face \"#12345g\" is not a colour"));
    EXPECT_EQ(world.boxes.shown[0].type, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_THAT(ControlSkins(*dlg), ::testing::Each(nullptr)) << "the plain look";
    EXPECT_THAT(world.log.entries(),
                ::testing::ElementsAre("settings.load", "video.put 52 true", "video.put 44 true"));
}

// SkinCommand gets the answered chooser, the settings and the form, plus a callback that rebinds
// the controls. SetCommands routes the Skin button's click to OnSkin.
TEST_F(WindowSkin, TheSkinButtonAppliesThePickAndCancelAppliesTheSameFileAgain) {
    world.settings.fileContents.skinFile = ShippedSkin("classic.skn");
    auto dlg = Shown();
    AnsweredChooser chooser;
    SkinCommand command(chooser, world.settings, dlg->SkinFormControl(),
                        [&] { dlg->BindSkinControls(); });
    dlg->SetCommands({.skin = [&] { command.OnSkin(); }});
    QWidget* skinButton = dlg->ControlWidget(kSkin);

    chooser.answer = ShippedSkin("daylight.skn");
    dynamic_cast<SkinButton*>(skinButton)->click();
    const auto daylight = Form(*dlg)->CurrentSkin();
    ASSERT_NE(daylight, nullptr);
    EXPECT_EQ(daylight->name, "Daylight");
    EXPECT_THAT(ControlSkins(*dlg), ::testing::Each(daylight.get()));
    EXPECT_EQ(world.settings.record.skinFile, ShippedSkin("daylight.skn"));
    EXPECT_TRUE(world.settings.saved);
    EXPECT_EQ(Pixel(dlg.get(), {2, 2}), daylight->window.background);

    // Cancel: the file is read and bound again (an edited skin shows), and saved.
    world.settings.saved = false;
    // A reset answer plays a cancel. The chooser is still asked, a fresh Skin object is read from
    // the same file and bound, and the settings are saved again.
    chooser.answer.reset();
    dynamic_cast<SkinButton*>(skinButton)->click();
    EXPECT_EQ(chooser.opened, 2);
    const auto again = Form(*dlg)->CurrentSkin();
    EXPECT_NE(again, daylight);
    EXPECT_THAT(ControlSkins(*dlg), ::testing::Each(again.get()));
    EXPECT_EQ(world.settings.record.skinFile, ShippedSkin("daylight.skn"));
    EXPECT_TRUE(world.settings.saved);
}

// Picking a file with a misspelt key must show no box, keep the very Skin object held before, and
// leave the settings neither changed nor saved.
TEST_F(WindowSkin, APickedSkinThatFailsChangesNothingAndSaysNothing) {
    world.settings.fileContents.skinFile = ShippedSkin("midnight.skn");
    auto dlg = Shown();
    const auto midnight = Form(*dlg)->CurrentSkin();
    dir.Write("typo.skn", "[Skin]\nFormat=1\n[Button]\nFase=#ffffff\n");
    AnsweredChooser chooser;
    chooser.answer = dir.File("typo.skn");
    SkinCommand command(chooser, world.settings, dlg->SkinFormControl(),
                        [&] { dlg->BindSkinControls(); });
    dlg->SetCommands({.skin = [&] { command.OnSkin(); }});
    dynamic_cast<SkinButton*>(dlg->ControlWidget(kSkin))->click();
    EXPECT_THAT(world.boxes.shown, IsEmpty());
    EXPECT_EQ(Form(*dlg)->CurrentSkin(), midnight);
    EXPECT_THAT(ControlSkins(*dlg), ::testing::Each(midnight.get()));
    EXPECT_EQ(world.settings.record.skinFile, ShippedSkin("midnight.skn"));
    EXPECT_FALSE(world.settings.saved);
}

TEST(SkinChooser, ListsTheSkinFolderAndOpensInNoFolderOfItsOwn) {
    QStandardPaths::setTestModeEnabled(true); // the chooser keeps its state in the user's settings
    ScopedTestDir dir;
    dir.Write("skins/mine.skn", "[Skin]\nFormat=1\n");
    QtFileChooser chooser(nullptr, {dir.File("skins")});
    QStringList places;
    QString folder;
    QObject thisTest; // the check goes with the test, should no chooser open
    // The zero-delay timer fires only once OpenFile has entered the dialog's modal loop. It then
    // reads the sidebar places and the starting folder, checks that the filter mentions *.skn,
    // selects the file and accepts.
    QTimer::singleShot(0, &thisTest, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (const QUrl& url : dialog->sidebarUrls())
            places << url.toLocalFile();
        folder = dialog->directory().absolutePath();
        EXPECT_THAT(dialog->nameFilters().join(";").toStdString(), HasSubstr("*.skn"));
        dialog->selectFile(QString::fromStdString(dir.File("skins/mine.skn")));
        // Accepting closes the dialog, which lets OpenFile return with the selected path.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto chosen = chooser.OpenFile("Skin Files (*.skn)", "*.skn");
    EXPECT_TRUE(places.contains(QString::fromStdString(dir.File("skins"))));
    // A fresh non-native dialog shows the sidebar the settings remember. The skins folder must not
    // be in it.
    QFileDialog next(nullptr);
    next.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_FALSE(
        next.sidebarUrls().contains(QUrl::fromLocalFile(QString::fromStdString(dir.File("skins")))))
        << "the places the chooser remembers stay the user's own";
    EXPECT_EQ(folder, QDir::currentPath()) << "the chooser's own default, the current folder";
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, dir.File("skins/mine.skn"));
}

} // namespace
