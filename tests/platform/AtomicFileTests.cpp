#include "FileSizeLimit.h"
#include "TestDir.h"
#include "platform/AtomicFile.h"
#include "platform/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

std::vector<std::string> Entries(const ScopedTestDir& dir) {
    std::vector<std::string> names;
    for (const QString& name :
         QDir(QString::fromStdString(dir.path()))
             .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

TEST(AtomicFile, ReplacesTheFileAndLeavesNothingBeside) {
    ScopedTestDir dir;
    dir.Write("tamblix.ini", "old");
    AtomicFile::Write("tamblix.ini", "new", "tamblix.ini");
    EXPECT_EQ(dir.Read("tamblix.ini"), "new");
    AtomicFile::Write("Corvalen.jpg", "jpeg", "Corvalen.jpg", AtomicFile::Durability::Fast);
    EXPECT_THAT(Entries(dir), ElementsAre("Corvalen.jpg", "tamblix.ini"));
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFileAndNamesTheFile) {
    ScopedTestDir dir;
    dir.Write("tamblix.ini", "old settings");
    const std::string longer(4096, 'n');
    try {
        // The disk fills partway through the new file.
        ScopedFileSizeLimit limit(1024);
        AtomicFile::Write("tamblix.ini", longer, "tamblix.ini");
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), FileError::Cause::DiskFull);
        EXPECT_EQ(e.fileName(), "tamblix.ini");
    }
    EXPECT_EQ(dir.Read("tamblix.ini"), "old settings");
    EXPECT_THAT(Entries(dir), ElementsAre("tamblix.ini")) << "the new file is left behind";
}

TEST(AtomicFile, AWriteThatCannotStartRaisesAndLeavesNothing) {
    ScopedTestDir dir;
    try {
        AtomicFile::Write("missing-folder/tamblix.ini", "new", "tamblix.ini");
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.fileName(), "tamblix.ini");
    }
    // A folder in the file's place cannot be renamed over.
    ASSERT_TRUE(QDir(QString::fromStdString(dir.path())).mkdir("tamblix.ini"));
    EXPECT_THROW(AtomicFile::Write("tamblix.ini", "new", "tamblix.ini"), FileError);
    EXPECT_THAT(Entries(dir), IsEmpty());
}

TEST(AtomicFile, ALinkedFileStaysLinked) {
    ScopedTestDir dir;
    ASSERT_TRUE(QDir(QString::fromStdString(dir.path())).mkdir("elsewhere"));
    dir.Write("elsewhere/tamblix.ini", "old");
    ASSERT_TRUE(QFile::link(QString::fromStdString(dir.File("elsewhere/tamblix.ini")),
                            QString::fromStdString(dir.File("tamblix.ini"))));
    AtomicFile::Write("tamblix.ini", "new", "tamblix.ini");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir.File("tamblix.ini"))).isSymLink());
    EXPECT_EQ(dir.Read("elsewhere/tamblix.ini"), "new");
}

} // namespace
