// The lock and the socket of one copy per work folder, within one process:
// each copy a SingleInstance, the second one asking from a thread of its
// own as a second process would. Real processes: ProgramProcessTests.
#include "TestDir.h"
#include "WaitUntil.h"
#include "unattended/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace {

class SingleCopy : public ::testing::Test {
protected:
    // Returns the same path for the same name on every call, since mkpath succeeds on a folder
    // that already exists, so tests call it again to name a folder already made.
    std::string Folder(const std::string& name) {
        const std::string path = work.path().toStdString() + "/" + name;
        QDir().mkpath(QString::fromStdString(path));
        return path;
    }
    // Runs `ask` on a thread of its own while this one serves the first copy.
    template <typename Ask>
    auto FromAnotherThread(Ask ask) {
        std::atomic<bool> done = false;
        // Default-constructed so the caller gets a false or empty value if the wait times out
        // before `ask` assigns it.
        decltype(ask()) result{};
        std::thread asker([&] {
            result = ask();
            done = true;
        });
        const bool finished = WaitUntil([&] { return done.load(); });
        // Joined only after the wait, so a timed-out `ask` still blocks here until it returns
        // rather than outliving `result` and `done`.
        asker.join();
        EXPECT_TRUE(finished);
        return result;
    }

    QTemporaryDir work;
    QTemporaryDir runtime;
    // Must stay declared after `runtime`, because members are initialised in order and this reads
    // its path.
    const std::string runtimeDir = runtime.path().toStdString();
};

TEST_F(SingleCopy, ASecondCopyInTheFolderAsksTheFirstToShowItsWindow) {
    SingleInstance first(Folder("cam"), runtimeDir);
    ASSERT_EQ(first.Claim(), SingleInstance::Role::First);
    EXPECT_EQ(first.Problem(), "");
    int shown = 0;
    QObject::connect(&first, &SingleInstance::ShowRequested, [&] { ++shown; });

    SingleInstance second(Folder("cam"), runtimeDir);
    ASSERT_EQ(second.Claim(), SingleInstance::Role::Second);
    EXPECT_TRUE(FromAnotherThread([&] { return second.AskFirstToShow(30000); }));
    // Exactly one request makes exactly one signal.
    EXPECT_EQ(shown, 1);
    // Nothing is left in the work folder.
    EXPECT_TRUE(QDir(QString::fromStdString(Folder("cam"))).isEmpty());
}

// Each folder has its own socket path, so neither claim blocks the other.
TEST_F(SingleCopy, TwoFoldersRunSideBySide) {
    SingleInstance garden(Folder("garden"), runtimeDir), street(Folder("street"), runtimeDir);
    EXPECT_EQ(garden.Claim(), SingleInstance::Role::First);
    EXPECT_EQ(street.Claim(), SingleInstance::Role::First);
    EXPECT_NE(garden.SocketPath(), street.SocketPath());
}

TEST_F(SingleCopy, AFolderReachedThroughALinkIsTheSameFolder) {
    // The link name differs from the folder's, yet the second claim still meets the first's lock.
    std::filesystem::create_directory_symlink(Folder("cam"), work.path().toStdString() + "/link");
    SingleInstance first(Folder("cam"), runtimeDir);
    ASSERT_EQ(first.Claim(), SingleInstance::Role::First);
    SingleInstance second(work.path().toStdString() + "/link", runtimeDir);
    EXPECT_EQ(second.Claim(), SingleInstance::Role::Second);
}

// Leaving the scope destroys `first`, and the next claim on that folder gets First again.
TEST_F(SingleCopy, TheLockGoesWithTheCopyThatHeldIt) {
    {
        SingleInstance first(Folder("cam"), runtimeDir);
        ASSERT_EQ(first.Claim(), SingleInstance::Role::First);
    }
    SingleInstance next(Folder("cam"), runtimeDir);
    EXPECT_EQ(next.Claim(), SingleInstance::Role::First);
}

// The runtime folder does not exist, so the claim is Unknown rather than First or Second, and
// Problem names the missing path.
TEST_F(SingleCopy, WithoutAUsableRuntimeFolderTheProgramRunsAndSaysSo) {
    SingleInstance copy(Folder("cam"), runtimeDir + "/missing");
    EXPECT_EQ(copy.Claim(), SingleInstance::Role::Unknown);
    EXPECT_NE(copy.Problem().find(runtimeDir + "/missing"), std::string::npos);
}

TEST_F(SingleCopy, AnythingButTheRequestIsIgnored) {
    SingleInstance first(Folder("cam"), runtimeDir);
    ASSERT_EQ(first.Claim(), SingleInstance::Role::First);
    int shown = 0;
    QObject::connect(&first, &SingleInstance::ShowRequested, [&] { ++shown; });
    for (const QByteArray& junk :
         {QByteArray("shown\n"), QByteArray("show me everything\n"), QByteArray(4096, 's')}) {
        const QByteArray reply = FromAnotherThread([&] {
            QLocalSocket socket;
            socket.connectToServer(QString::fromStdString(first.SocketPath()));
            if (!socket.waitForConnected(30000))
                return QByteArray("no connection");
            socket.write(junk);
            socket.waitForBytesWritten(30000);
            socket.waitForDisconnected(30000);
            return socket.readAll();
        });
        // The first copy must close without writing anything; the first 20 bytes label which input
        // failed.
        EXPECT_EQ(reply, QByteArray()) << junk.left(20).toStdString();
    }
    EXPECT_EQ(shown, 0);
}

} // namespace
