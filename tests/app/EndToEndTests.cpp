// The main job end to end: the real window under the offscreen platform, the
// real components (the test picture, libcurl) and a real FTP server on
// loopback. Start is clicked as a user clicks it.

#include "FileSizeLimit.h"
#include "FtpServer.h"
#include "MainWindowFixture.h"
#include "ProgramRig.h"
#include "RecordingBrowser.h"
#include "app/ControllerDlg.h"
#include "app/DefaultComponents.h"
#include "app/DialogTemplates.h"
#include "app/ProgramCommands.h"
#include "app/ServiceAddress.h"
#include "components/ClassIds.h"
#include "components/ftp/FtpComponent.h"
#include "controls/LinkLabel.h"
#include "platform/TextFile.h"
#include "settings/MainSettings.h"
#include "settings/SettingsLayouts.h"

#include <QApplication>
#include <QImage>
#include <QProgressBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

class EndToEnd : public ::testing::Test, protected ProgramRig {
protected:
    // Runs the window as the program does, with the transfer component
    // pointed at `port`, once the first picture has arrived.
    void OpenWindow(int port) {
        UseFtpPort(port);
        ASSERT_TRUE(ProgramRig::OpenWindow());
        ASSERT_TRUE(PictureArrived());
    }

    RecordingBrowser browser; // the desktop's default browser
};

TEST_F(EndToEnd, StartPublishesTheImageAndThePageFile) {
    FtpServer server;
    server.WriteFile("Corv2.ini", "Service parameters\r\nRefresh Rate = 7\r\n");
    WriteSettings("garden42");
    OpenWindow(server.port());

    ClickStart();

    EXPECT_EQ(statuses, (std::vector<std::string>{"Capturing...", "Capturing...", "Done...",
                                                  "Sending To Web...", "Sending To Web...",
                                                  "Completed...", "1"}));
    EXPECT_THAT(boxes.shown, ::testing::IsEmpty());

    // The image decodes at the picture's size.
    const std::string jpeg = server.ReadFile("garden42.jpg");
    QImage image;
    ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(jpeg.data()),
                                   static_cast<int>(jpeg.size()), "JPEG"));
    EXPECT_EQ(image.size(), QSize(640, 480));
    EXPECT_EQ(jpeg, dir.Read("Corvalen.jpg"));
    // The picture is new in the work folder: it is the user's alone.
    struct stat picture {};
    ASSERT_EQ(::stat(dir.File("Corvalen.jpg").c_str(), &picture), 0);
    EXPECT_EQ(picture.st_mode & 0777, 0600u);

    // The page file is the main layout of the settings, byte for byte, with
    // the address of this end of the connection.
    const std::string page = server.ReadFile("garden42.log");
    EXPECT_EQ(page, dir.Read("tamblix.ini"));
    SettingsRecord expected = settings.Record();
    EXPECT_EQ(expected.ipText, "127.0.0.1");
    EXPECT_EQ(page, MainLayout(expected, 0));
    EXPECT_EQ(TextFile::SplitLines(page).size(), 27u);
    EXPECT_THAT(page, HasSubstr("Account ID = garden42\r\n"));

    // The server's value (7 minutes) beats the settings' 2; the countdown runs.
    EXPECT_EQ(values.g_nInterval, 420);
    EXPECT_TRUE(dlg->Timer1().IsRunning());
    EXPECT_THAT(Tooltip(), HasSubstr("all transfers succeeded"));
    EXPECT_EQ(dir.Read("Corv2.ini"), server.ReadFile("Corv2.ini"));
    EXPECT_THAT(server.Files(),
                ::testing::ElementsAre("Corv2.ini", "garden42.jpg", "garden42.log"));
    EXPECT_EQ(server.ConnectionsOpen(), 0);
}

// A pool with every name the draw can give, each holding its own account,
// so that the first claim succeeds whatever is drawn.
void FillPool(FtpServer& server) {
    for (int n = 0; n < 100; ++n)
        server.WriteFile("newUID" + std::to_string(n) + ".ini",
                         "NewUID = cam" + std::to_string(n) + "\r\nNewRegID = REG-" +
                             std::to_string(n) + "\r\nNewLogin = guest " + std::to_string(n) +
                             "&co\r\n");
}

std::vector<int> PoolLeft(const FtpServer& server) {
    std::vector<int> left;
    for (const std::string& name : server.Files())
        if (name.starts_with("newUID"))
            left.push_back(std::stoi(name.substr(6)));
    return left;
}

// The placeholder name, and no name at all, which would publish as ".jpg".
class FirstStart : public EndToEnd, public ::testing::WithParamInterface<const char*> {};

TEST_P(FirstStart, ClaimsAnIdentityOpensTheSignUpPageAndPublishesUnderIt) {
    FtpServer server;
    server.WriteFile("Corv2.ini", "Service parameters\r\nRefresh Rate = 7\r\n");
    FillPool(server);
    WriteSettings(GetParam());
    OpenWindow(server.port());

    ClickStart();

    // Exactly one pool file is gone: that is the account.
    const std::vector<int> left = PoolLeft(server);
    ASSERT_EQ(left.size(), 99u);
    int n = 0;
    while (std::find(left.begin(), left.end(), n) != left.end())
        ++n;
    const std::string id = "cam" + std::to_string(n);
    const std::string login = "guest " + std::to_string(n) + "&co";

    // Stored in the settings file, with the user's own page kept.
    const std::string stored = dir.Read("tamblix.ini");
    EXPECT_THAT(stored, HasSubstr("Account ID = " + id + "\r\n"));
    EXPECT_THAT(stored, HasSubstr("Reg Code = REG-" + std::to_string(n) + "\r\n"));
    EXPECT_THAT(stored, HasSubstr("Login = " + login + "\r\n"));
    EXPECT_THAT(stored, HasSubstr("Heading = Garden\r\n"));

    // The browser got the sign-up page with the login encoded.
    const std::string signUp = ServiceWebAddress() + "newuser.asp?ZoneName=guest%20" +
                               std::to_string(n) + "%26co&Password=" + CORVALEN_TEMP_PASSWORD;
    EXPECT_THAT(browser.Runs(), ElementsAre(std::vector<std::string>{signUp}));
    EXPECT_EQ(dlg->LinkLabel()->toolTip().toStdString(), signUp);
    EXPECT_EQ(dlg->LinkLabel()->text().toStdString(), ServiceWebAddress());

    // The welcome box, then the account box with the temporary login.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_THAT(boxes.shown[0].text, StartsWith("Welcome to Corvalen\n\n"));
    EXPECT_THAT(boxes.shown[1].text, HasSubstr("Your temporary login is: \n" + login + "\n"));

    // Then the first pass, under the new account.
    EXPECT_THAT(statuses, Contains("Ready..."));
    EXPECT_EQ(statuses.back(), "1");
    EXPECT_TRUE(server.HasFile(id + ".jpg"));
    EXPECT_THAT(server.ReadFile(id + ".log"), HasSubstr("Account ID = " + id + "\r\n"));
    EXPECT_FALSE(server.HasFile(std::string(GetParam()) + ".jpg"));
    EXPECT_EQ(dir.Read("Corv2.ini"), server.ReadFile("Corv2.ini"));
    EXPECT_TRUE(dlg->Timer1().IsRunning());
    EXPECT_EQ(server.ConnectionsOpen(), 0);
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, FirstStart, ::testing::Values("Unregistered", ""),
                         [](const auto& info) {
                             return std::string(*info.param ? "Unregistered" : "EmptyAccountId");
                         });

// An identity file whose values are no plain account: a name that would
// leave the folder or end in a control character, the placeholder itself,
// or a login that is too long or carries control characters.
void FillHostilePool(FtpServer& server) {
    const std::pair<std::string, std::string> kHostile[] = {
        {"../x", "guest"},
        {"a/b", "guest"},
        {"cam42\r", "guest"},
        {" cam42", "guest"},
        {"Unregistered", "guest"},
        {".cam42", "guest"},
        {std::string(65, 'c'), "guest"},
        {"cam 42", "guest"},
        {"", "guest"},
        {"cam42", "guest\x1b[31m"},
        {"cam42", std::string(300, 'g')},
    };
    for (int n = 0; n < 100; ++n) {
        const auto& [id, login] = kHostile[n % std::size(kHostile)];
        server.WriteFile("newUID" + std::to_string(n) + ".ini",
                         "NewUID = " + id + "\r\nNewRegID = REG-1\r\nNewLogin = " + login + "\r\n");
    }
}

// Identity files one byte larger than the readers take, each of them.
void FillOversizedPool(FtpServer& server) {
    server.WriteFile("newUID0.ini",
                     "NewUID = cam0\r\n" + std::string(TextFile::kMaxFileBytes, '*'));
    const std::string first = server.root() + "/newUID0.ini";
    for (int n = 1; n < 100; ++n)
        ASSERT_EQ(
            ::link(first.c_str(), (server.root() + "/newUID" + std::to_string(n) + ".ini").c_str()),
            0);
}

struct GiveUpCase {
    const char* name;
    void (*fill)(FtpServer&);
};

void PrintTo(const GiveUpCase& c, std::ostream* os) {
    *os << c.name;
}

class GiveUp : public EndToEnd, public ::testing::WithParamInterface<GiveUpCase> {};

// Nothing in the pool can be claimed: no file is taken from it, and after 50
// attempts Start gives up, publishes nothing and the window ends.
TEST_P(GiveUp, AfterFiftyAttemptsWithNothingClaimedOrPublished) {
    FtpServer server;
    server.WriteFile("Corv2.ini", "Refresh Rate = 7\r\n");
    GetParam().fill(server);
    const std::vector<std::string> before = server.Files();
    WriteSettings("Unregistered");
    OpenWindow(server.port());

    ClickStart();

    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "Unable to get ID, please try again later.");
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Retry ..."), 50);
    EXPECT_EQ(values.g_nEnrolAttempts, 51);
    EXPECT_EQ(server.Files(), before);
    for (const std::string& command : server.Commands()) {
        EXPECT_THAT(command, Not(StartsWith("DELE"))) << "a pool file was claimed";
        EXPECT_THAT(command, Not(StartsWith("STOR"))) << "something was published";
    }
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(dlg->Timer1().IsRunning());
    EXPECT_THAT(browser.Runs(), ::testing::IsEmpty());
    EXPECT_THAT(dir.Read("tamblix.ini"), HasSubstr("Account ID = Unregistered\r\n"));
    EXPECT_EQ(server.ConnectionsOpen(), 0);
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, GiveUp,
                         ::testing::Values(GiveUpCase{"EmptyPool", [](FtpServer&) {}},
                                           GiveUpCase{"HostilePool", &FillHostilePool},
                                           GiveUpCase{"OversizedPool", &FillOversizedPool}),
                         [](const auto& info) { return std::string(info.param.name); });

// Start ends by an error before its pass (here, enrolment cannot store the
// account it claimed): no countdown is left running to publish on what Start
// could not finish, and the status line says what went wrong.
TEST_F(EndToEnd, AStartThatEndsByAnErrorLeavesNoCountdownRunning) {
    FtpServer server;
    server.WriteFile("Corv2.ini", "Refresh Rate = 7\r\n");
    FillPool(server);
    WriteSettings("Unregistered");
    OpenWindow(server.port());
    {
        ScopedFileSizeLimit limit(100); // the settings file no longer fits
        ClickStart();
    }
    EXPECT_FALSE(dlg->Timer1().IsRunning());
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), "The disk is full while writing tamblix.ini.");
    for (const std::string& command : server.Commands())
        EXPECT_THAT(command, Not(StartsWith("STOR"))) << "something was published";
}

// Text from outside (here an account ID written by hand) reaches the
// tooltip as text: markup in it is shown, never followed.
TEST_F(EndToEnd, TheTooltipShowsMarkupAsText) {
    FtpServer server;
    server.WriteFile("Corv2.ini", "Refresh Rate = 7\r\n");
    const std::string id = "<a href=\"file:///etc/passwd\">cam42</a>";
    WriteSettings(id);
    OpenWindow(server.port());

    ClickStart();

    const QString tip = QString::fromStdString(Tooltip());
    QTextDocument shown; // as a tooltip shows it: markup when it looks like markup
    if (Qt::mightBeRichText(tip))
        shown.setHtml(tip);
    else
        shown.setPlainText(tip);
    EXPECT_THAT(shown.toPlainText().toStdString(), HasSubstr(id));
    EXPECT_THAT(server.Files(), ElementsAre("Corv2.ini"));
}

// A server that lets an upload neither be renamed nor deleted (pure-ftpd
// with a genuine anonymous login): the first send leaves its temporary file
// behind and publishes straight under the final name. The picture is out;
// the report says so, and warns of the file left behind.
TEST_F(EndToEnd, APublishedPictureIsReportedSentWithAWarningAboutALeftoverFile) {
    FtpServer server({FtpServer::Fault::RefuseRename, FtpServer::Fault::RefuseDele});
    server.WriteFile("Corv2.ini", "Refresh Rate = 7\r\n");
    WriteSettings("garden42");
    OpenWindow(server.port());

    ClickStart();

    EXPECT_THAT(statuses, Not(Contains("Unable to send jpeg...")));
    EXPECT_THAT(statuses, Not(Contains("Unable to send log...")));
    EXPECT_EQ(server.ReadFile("garden42.jpg"), dir.Read("Corvalen.jpg"));
    EXPECT_EQ(server.ReadFile("garden42.log"), dir.Read("tamblix.ini"));
    const std::string tip = Tooltip();
    EXPECT_THAT(tip, HasSubstr("all transfers succeeded"));
    EXPECT_THAT(tip, HasSubstr("garden42.jpg is sent, but the server refuses to remove the "
                               "temporary file garden42.part-"));
    EXPECT_THAT(tip, Not(HasSubstr("could not")));
}

TEST_F(EndToEnd, AClickOnTheWebAddressOpensItInTheBrowser) {
    FtpServer server;
    WriteSettings("garden42");
    OpenWindow(server.port());

    QTest::mouseClick(dlg->LinkLabel(), Qt::LeftButton, {}, dlg->LinkLabel()->rect().center());

    EXPECT_THAT(browser.Runs(), ElementsAre(std::vector<std::string>{ServiceWebAddress()}));
    EXPECT_TRUE(dlg->LinkLabel()->Visited());
    EXPECT_THAT(boxes.shown, ::testing::IsEmpty());
}

// On a slow line the bar follows the picture to the server: it moves while
// the picture is on its way, and reaches the end when the send is done.
TEST_F(EndToEnd, TheProgressBarFollowsASlowUpload) {
    FtpServer server;
    server.SetDataRate(10000); // the picture takes seconds
    server.SetFaults({FtpServer::Fault::SlowData});
    server.WriteFile("Corv2.ini", "Refresh Rate = 7\r\n");
    WriteSettings("garden42");
    OpenWindow(server.port());
    // The bar's values while the image is sent (after the first "Sending To
    // Web...", before the second), each with whether the picture was under
    // its name on the server by then.
    struct Seen {
        int value;
        bool arrived;
    };
    std::vector<Seen> bar;
    QObject thisTest;
    QObject::connect(dlg->ProgressBar(), &QProgressBar::valueChanged, &thisTest, [&](int value) {
        if (std::count(statuses.begin(), statuses.end(), "Sending To Web...") == 1)
            bar.push_back({value, server.HasFile("garden42.jpg")});
    });

    ClickStart();

    EXPECT_EQ(server.ReadFile("garden42.jpg"), dir.Read("Corvalen.jpg"));
    // While the picture was on its way, the bar moved forward...
    std::vector<int> onTheWay;
    for (const Seen& s : bar)
        if (s.value > 0 && s.value < 100 && !s.arrived)
            onTheWay.push_back(s.value);
    EXPECT_GE(onTheWay.size(), 2u) << "the bar stood still during the send";
    EXPECT_TRUE(std::is_sorted(onTheWay.begin(), onTheWay.end()));
    // ... then reached the end, and was emptied.
    ASSERT_GE(bar.size(), 2u);
    EXPECT_EQ(bar[bar.size() - 2].value, 100);
    EXPECT_EQ(bar.back().value, 0);
}

// On a slow line the upload takes a while; Escape during it closes the window
// before the picture could arrive, and the page keeps a whole picture.
TEST_F(EndToEnd, EscapeDuringASlowUploadClosesAtOnce) {
    FtpServer server;
    server.SetDataRate(2000); // the picture would take half a minute and more
    server.SetFaults({FtpServer::Fault::SlowData});
    const std::string oldJpeg(30000, 'o');
    server.WriteFile("garden42.jpg", oldJpeg, 3600);
    WriteSettings("garden42");
    OpenWindow(server.port());
    bool escaped = false;
    QObject thisTest; // nothing below outlives the test
    // Escape once the picture is on its way: the bar has moved, not finished.
    QObject::connect(dlg->ProgressBar(), &QProgressBar::valueChanged, &thisTest, [&](int value) {
        if (value > 0 && value < 100 && !escaped) {
            escaped = true;
            QTimer::singleShot(0, &thisTest, [&] { QTest::keyClick(dlg.get(), Qt::Key_Escape); });
        }
    });

    ClickStart();

    ASSERT_TRUE(escaped) << "the upload ended before Escape";
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_THAT(statuses, Contains("Unable to send jpeg..."));
    // The program has ended the pass before the server could have the whole
    // picture: what it has of it stays under a name of its own.
    const std::string picture = dir.Read("Corvalen.jpg");
    std::vector<std::string> parts;
    for (const std::string& name : server.Files())
        if (name != "garden42.jpg")
            parts.push_back(name);
    ASSERT_EQ(parts.size(), 1u) << ::testing::PrintToString(parts);
    EXPECT_LT(server.ReadFile(parts[0]).size(), picture.size());
    const std::string shown = server.ReadFile("garden42.jpg");
    EXPECT_TRUE(shown == oldJpeg || shown == picture) << "the page shows part of a picture";
}

} // namespace
