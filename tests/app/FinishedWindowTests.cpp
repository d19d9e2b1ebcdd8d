// The window as a user meets it: its size, Video Connect with the real video
// component, and F1 in the dialogs it opens. Mouse clicks go through the
// window system, so a window that a modal dialog blocks does not get them.
#define QTEST_QPA_MOUSE_HANDLING

#include "MainWindowFixture.h"
#include "app/AboutDlg.h"
#include "app/DialogTemplates.h"
#include "app/ProgramCommands.h"
#include "components/ClassIds.h"
#include "components/video/VideoCaptureWidget.h"
#include "platform/DialogUnits.h"
#include "settings/SettingsLayouts.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gmock/gmock.h>

namespace {

using namespace ControlIds;

class FinishedWindow : public ::testing::Test {
protected:
    std::unique_ptr<CControllerDlg> Shown() {
        auto dlg = world.MakeWindow(StringTable::Program(), dir.File("corvalen-controller"));
        EXPECT_TRUE(dlg->Create());
        dlg->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        return dlg;
    }
    // A help file long enough to scroll, with the dialogs' contexts.
    void WriteHelpFile() {
        std::string html = "<html><body><h1>Help</h1>";
        for (const char* context : {"context-20066", "context-20064", "context-20083"}) {
            html += std::string("<h2><a name=\"") + context + "\"></a>" + context + "</h2>";
            for (int i = 0; i < 60; ++i)
                html += "<p>Line " + std::to_string(i) + "</p>";
        }
        dir.Write("corvalen-controller.HLP", html + "</body></html>");
    }
    static void PressF1(QWidget& target) { QTest::keyClick(&target, Qt::Key_F1); }
    // Runs `inside` once the next modal dialog is open; not at all once the
    // test is over.
    void WhenModal(std::function<void(QDialog&)> inside) {
        QTimer::singleShot(0, &m_thisTest, [inside = std::move(inside)] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            inside(*dialog);
        });
    }

    ScopedTestDir dir;
    MainWindowWorld world;

private:
    QObject m_thisTest;
};

TEST_F(FinishedWindow, HasTheFixedSizeOfItsTemplate) {
    auto dlg = Shown();
    const DialogUnits du(dlg->font());
    const QSize size(du.X(MainWindowTemplate().width), du.Y(MainWindowTemplate().height));
    EXPECT_EQ(dlg->size(), size);
    EXPECT_EQ(dlg->minimumSize(), size);
    EXPECT_EQ(dlg->maximumSize(), size);
    dlg->resize(size * 2);
    EXPECT_EQ(dlg->size(), size);
}

TEST_F(FinishedWindow, F1InTheAboutBoxOpensHelpThatCanBeScrolledAndClosedWhileTheBoxIsOpen) {
    WriteHelpFile();
    auto dlg = Shown();
    bool checked = false;
    WhenModal([&](QDialog& about) {
        QTest::keyClick(&about, Qt::Key_F1);
        HelpWindow* help = dlg->HelpWindowShown();
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
        EXPECT_EQ(help->anchor(), "context-20064");
        QScrollBar* bar = help->browser()->verticalScrollBar();
        const int before = bar->value();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 30));
        EXPECT_GT(bar->value(), before) << "a click on the scroll bar pages down";
        QTest::mouseClick(help->closeButton(), Qt::LeftButton);
        EXPECT_FALSE(help->isVisible());
        EXPECT_TRUE(about.isVisible());
        checked = true;
        about.accept();
    });
    dlg->OnSysCommand(0x0010);
    EXPECT_TRUE(checked);
    // With the box gone, help belongs to the window again.
    PressF1(*dlg);
    ASSERT_NE(dlg->HelpWindowShown(), nullptr);
    EXPECT_EQ(dlg->HelpWindowShown()->parentWidget(), dlg.get());
    EXPECT_EQ(dlg->HelpWindowShown()->anchor(), "context-20066");
}

TEST_F(FinishedWindow, F1InTheSetupDialogFromTheSettingsButtonReachesItsContext) {
    WriteHelpFile();
    SettingsRecord record;
    record.accountId = "demo";
    record.refreshRate = "5";
    dir.Write("tamblix.ini", MainLayout(record, 0));
    auto dlg = Shown();
    ProgramCommands commands(*dlg);
    bool checked = false;
    WhenModal([&](QDialog& setup) {
        EXPECT_EQ(setup.windowTitle(), "Corvalen Setup");
        QTest::keyClick(&setup, Qt::Key_F1);
        HelpWindow* help = dlg->HelpWindowShown();
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->anchor(), "context-20083");
        EXPECT_TRUE(setup.isVisible());
        QTest::mouseClick(help->closeButton(), Qt::LeftButton);
        EXPECT_FALSE(help->isVisible()) << "the help window takes clicks above the dialog";
        checked = true;
        setup.reject();
    });
    QTest::mouseClick(dlg->ControlWidget(kSettings), Qt::LeftButton);
    EXPECT_TRUE(checked);
    EXPECT_THAT(world.boxes.shown, ::testing::IsEmpty());
}

// The real video component over two devices that tell apart in a picture.
class FinishedWindowVideo : public FinishedWindow {
protected:
    FinishedWindowVideo() {
        world.registry.Register(ClassIds::VideoCapture, [this] {
            auto c = std::make_unique<VideoCaptureWidget>([] {
                VideoSource red = TestPictureSource();
                red.name = "red";
                red.element = "videotestsrc is-live=true pattern=red";
                return std::vector<VideoSource>{TestPictureSource(), red};
            });
            video = c.get();
            return c;
        });
    }
    VideoCaptureWidget* video = nullptr;
};

TEST_F(FinishedWindowVideo, VideoConnectKeepsTheChosenDeviceAndFormatAndACaptureRightAfterWaits) {
    auto dlg = Shown();
    ASSERT_NE(video, nullptr);
    // A busy machine may take longer than the program's wait for the first
    // picture; here the capture waits as long as it takes.
    video->capture().SetFreshFrameWait(std::chrono::minutes(1));
    // What the Source and Format dialogs do when the user picks.
    video->capture().ConnectDevice(1);
    int small = 0;
    while (video->capture().source().modes.at(small).width != 320)
        ++small;
    video->capture().SetMode(small);

    QTest::mouseClick(dlg->ControlWidget(kVideoConnect), Qt::LeftButton);
    ASSERT_TRUE(dlg->Video().SaveJpeg("Corvalen.jpg", 100)) << "right after the reconnection";
    const QImage picture(QString::fromStdString(dir.File("Corvalen.jpg")));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 320);
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 60);
    EXPECT_THAT(world.boxes.shown, ::testing::IsEmpty());
}

} // namespace
