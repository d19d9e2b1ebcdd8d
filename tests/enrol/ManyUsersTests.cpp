// Many new users at once against one identity pool with fewer files than
// users, each on a connection of their own to a real FTP server: no identity
// may go to two users, since two users publishing under one account would
// overwrite each other's page.

#include "EnrolRig.h"
#include "FtpServer.h"
#include "components/ftp/FtpComponent.h"
#include "settings/SettingsFile.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gmock/gmock.h>
#include <latch>
#include <memory>
#include <random>
#include <thread>

using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

namespace {

// One user: their own folder, connection, settings and answers.
struct User {
    explicit User(int port)
        : component(port) {
        SettingsRecord unregistered;
        unregistered.accountId = "Unregistered";
        unregistered.refreshRate = "5";
        SettingsFile::WriteAtomically(folder(), MainLayout(unregistered, 0));
        settings.LoadSettings();
        // Each user draws every name of the first half of the pool's range,
        // so every pool file is tried by all who are still looking. Users
        // seeded in the same second draw alike, as these do: they race for
        // the same file at the same moment.
        std::vector<int> numbers(Enrolment::kMaxAttempts);
        for (int i = 0; i < Enrolment::kMaxAttempts; ++i)
            numbers[i] = i;
        std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
        draws.numbers.assign(numbers.begin(), numbers.end());
    }
    std::string folder() const { return dir.path().toStdString(); }

    QTemporaryDir dir;
    FtpComponent component;
    CFtpClient ftp{&component};
    VideoDriverNumbers drivers;
    MainSettings settings{drivers, folder()};
    CallLog log;
    EnrolRig::Status status{log};
    EnrolRig::Boxes boxes{log};
    EnrolRig::Link link{log};
    EnrolRig::Draws draws;
    EnrolRig::Clock clock;
    EnrolValues values;
    bool windowEnded = false;
    Enrolment enrolment{{.ftp = ftp,
                         .settings = settings,
                         .status = status,
                         .boxes = boxes,
                         .link = link,
                         .random = draws,
                         .clock = clock,
                         .values = values,
                         .endWindow = [this] { windowEnded = true; },
                         .webAddress = "http://www.corvalen.com/",
                         .host = FtpServer::kHost,
                         .folder = folder()}};
    bool enrolled = false;
    std::string error;
};

TEST(ManyUsers, EveryIdentityGoesToOneUserAndTheRestGiveUpCleanly) {
    constexpr int kUsers = 8;
    const std::vector<int> poolSuffixes{3, 17, 29, 42};
    FtpServer server;
    std::vector<std::string> ids;
    for (int suffix : poolSuffixes) {
        ids.push_back("cam" + std::to_string(suffix));
        server.WriteFile("newUID" + std::to_string(suffix) + ".ini",
                         EnrolRig::IdentityText(ids.back(), "guest" + std::to_string(suffix)));
    }
    std::vector<std::unique_ptr<User>> users;
    for (int i = 0; i < kUsers; ++i)
        users.push_back(std::make_unique<User>(server.port()));

    std::latch ready(kUsers);
    std::vector<std::thread> threads;
    for (auto& user : users)
        threads.emplace_back([&ready, u = user.get()] {
            ready.arrive_and_wait();
            try {
                u->enrolled = u->enrolment.EnrolAccount();
            } catch (const std::exception& e) {
                u->error = e.what();
            }
        });
    for (std::thread& t : threads)
        t.join();

    std::vector<std::string> claimed;
    for (const auto& u : users) {
        SCOPED_TRACE(u->folder());
        EXPECT_EQ(u->error, "");
        const std::string file = SettingsFile::Read(u->folder());
        if (u->enrolled) {
            claimed.push_back(u->settings.Record().accountId);
            EXPECT_THAT(file, HasSubstr("Account ID = " + claimed.back() + "\r\n"));
            EXPECT_EQ(u->link.opened.size(), 1u);
            EXPECT_FALSE(u->windowEnded);
        } else {
            // Every name was tried; the 51st attempt gave up.
            EXPECT_EQ(u->values.g_nEnrolAttempts, Enrolment::kMaxAttempts + 1);
            ASSERT_FALSE(u->boxes.shown.empty());
            EXPECT_EQ(u->boxes.shown.back().first, "Unable to get ID, please try again later.");
            EXPECT_TRUE(u->windowEnded);
            EXPECT_THAT(file, HasSubstr("Account ID = Unregistered\r\n"));
            EXPECT_TRUE(u->link.opened.empty());
        }
    }
    // Each identity went to exactly one user, and the pool is empty.
    EXPECT_THAT(claimed, UnorderedElementsAreArray(ids));
    for (const std::string& name : server.Files())
        EXPECT_FALSE(name.starts_with("newUID")) << name;
    EXPECT_EQ(server.ConnectionsOpen(), 0);
}

} // namespace
