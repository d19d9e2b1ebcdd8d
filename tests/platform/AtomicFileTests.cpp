/*
 * Tests AtomicFile::Write, which replaces a file by writing a temporary file beside it and moving
 * it over the old name, so a failed write leaves the old contents. Errors are FileError values
 * that carry a cause and the name passed as the third argument, not the path. Helpers list the
 * test folder's entries so each test can show that no temporary file or folder is left. The cases
 * cover a write that fills up partway, paths where no file can be created beside the name, a pipe
 * or folder under the name or behind a link, and a link to a real file.
 */
#include "FileSizeLimit.h"
#include "OddFiles.h"
#include "TestDir.h"
#include "platform/AtomicFile.h"
#include "platform/FileError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Lists the top level only, files (hidden and system ones too) sorted by name, so any stray
// temporary file shows up.
std::vector<std::string> Entries(const ScopedTestDir& dir) {
    std::vector<std::string> names;
    for (const QString& name :
         QDir(QString::fromStdString(dir.path()))
             .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

// Everything in the folder and below it, files and folders alike.
QStringList AllEntries(const ScopedTestDir& dir) {
    QStringList all;
    QDirIterator it(QString::fromStdString(dir.path()),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all << it.next();
    all.sort();
    return all;
}

TEST(AtomicFile, ReplacesTheFileAndLeavesNothingBeside) {
    ScopedTestDir dir;
    dir.Write("tamblix.ini", "old");
    // The third argument is only the name that errors report.
    AtomicFile::Write("tamblix.ini", "new", "tamblix.ini");
    EXPECT_EQ(dir.Read("tamblix.ini"), "new");
    // Fast durability still replaces the file; afterwards only the two named files remain.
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
    // The old contents survive, and the partial temporary file has been removed.
    EXPECT_EQ(dir.Read("tamblix.ini"), "old settings");
    EXPECT_THAT(Entries(dir), ElementsAre("tamblix.ini")) << "the new file is left behind";
}

// Where no file can be made beside the name, the write is refused with the
// file named, and the folder is as it was: no temporary file, no folder.
struct CannotStartCase {
    const char* name;
    // Relative to the test folder.
    std::string path;
};

void PrintTo(const CannotStartCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteThatCannotStart : public ::testing::TestWithParam<CannotStartCase> {};

TEST_P(WriteThatCannotStart, RaisesAndLeavesNothing) {
    ScopedTestDir dir;
    // A file named plain means a path under plain/ has a file where a folder is needed.
    dir.Write("plain", "a file, not a folder");
    const QStringList before = AllEntries(dir);
    try {
        AtomicFile::Write(GetParam().path, "new", "tamblix.ini");
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.fileName(), "tamblix.ini");
    }
    // The whole tree, subfolders included, is exactly as before.
    EXPECT_EQ(AllEntries(dir), before);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WriteThatCannotStart,
    ::testing::Values(CannotStartCase{"MissingFolder", "missing-folder/tamblix.ini"},
                      CannotStartCase{"FolderIsAFile", "plain/tamblix.ini"},
                      // A name the folder takes, but not with the temporary
                      // file's longer name.
                      CannotStartCase{"NoRoomForTheTemporaryName", std::string(250, 'n')}),
    [](const auto& info) { return std::string(info.param.name); });

// What stands under the name, or at the end of its link, and is not a file
// stays as it is: the write is refused before anything is created.
struct NotAFileCase {
    const char* name;
    const char* link; // the name is a link to this, or null
    // Creates the thing that is not a file at the given path.
    void (*make)(const std::string& path);
};

class NotAFileUnderTheName : public ::testing::TestWithParam<NotAFileCase> {};

TEST_P(NotAFileUnderTheName, IsRefusedAndLeftAlone) {
    ScopedTestDir dir;
    // With a link, the odd thing is made under the link's own name and the written name becomes a
    // symlink to it.
    const std::string target = dir.File(GetParam().link ? GetParam().link : "tamblix.ini");
    GetParam().make(target);
    if (GetParam().link) {
        ASSERT_EQ(::symlink(target.c_str(), dir.File("tamblix.ini").c_str()), 0);
    }
    // stat follows links, so before and after describe the target: the same inode and mode mean it
    // was neither replaced nor changed in type.
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    try {
        AtomicFile::Write("tamblix.ini", "new", "tamblix.ini");
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), FileError::Cause::NotAFile);
        EXPECT_EQ(e.fileName(), "tamblix.ini");
    }
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    const QStringList all =
        QDir(QString::fromStdString(dir.path()))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Only the target, plus the link when there is one, may remain; any other entry was created by
    // the write.
    EXPECT_EQ(all.size(), GetParam().link ? 2 : 1) << "a new file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotAFileUnderTheName,
    ::testing::Values(NotAFileCase{"NamedPipe", nullptr, &oddfiles::Fifo},
                      NotAFileCase{"LinkToANamedPipe", "pipe", &oddfiles::Fifo},
                      NotAFileCase{"Folder", nullptr, &oddfiles::Folder},
                      NotAFileCase{"LinkToAFolder", "folder", &oddfiles::Folder}),
    [](const auto& info) { return std::string(info.param.name); });

// The write goes through a link to a file in a subfolder: the name stays a link and the target
// gets the new contents.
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
