/*
 * Tests that MainSettings and SetupSettings find, read and replace the settings file on disk. A
 * failed read leaves the record fields and the shared VideoDriverNumbers as they were, and creates
 * nothing. A save must produce exactly the MainLayout or SetupLayout text with safe permissions. A
 * failed or oversized save leaves the old file whole and no temporary file behind. Tests that pass
 * no folder write through `dir` and then read with the default folder, so they rely on the
 * ScopedTestDir being the current folder.
 */
#include "OddFiles.h"
#include "SettingsTestSupport.h"
#include "TestDir.h"
#include "platform/FileError.h"
#include "platform/TextFile.h"
#include "settings/MainSettings.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLayouts.h"
#include "settings/SetupSettings.h"

#include <QDir>
#include <gmock/gmock.h>
#include <sys/stat.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Each test gets a fresh folder and fresh driver numbers; the settings objects take `values` by
// reference, so a load stores the driver number there.
class SettingsFileTest : public ::testing::Test {
protected:
    ScopedTestDir dir;
    VideoDriverNumbers values;
};

// ---- Reading ----------------------------------------------------------------

TEST_F(SettingsFileTest, AnotherSpellingOfTheNameIsTheSameFile) {
    // Only a mixed-case name exists: the load must find it under another spelling, and the save
    // must replace that same file rather than add a lowercase one.
    dir.Write("Tamblix.INI", "Account ID = spelled\r\n");
    MainSettings settings(values);
    settings.LoadSettings();
    EXPECT_EQ(settings.Record().accountId, "spelled");
    settings.SaveSettings();
    EXPECT_FALSE(dir.Exists("tamblix.ini")) << "a second file beside the first";
    // The banner is 31 characters long, so this shows the old one-line file was rewritten in the
    // written layout.
    EXPECT_EQ(dir.Read("Tamblix.INI").substr(0, 31), "*** Do Not Modify This File ***");
}

// Either copy, in the current folder or another: the error names the bare
// file, and nothing is read or written.
struct MissingFileCase {
    const char* name;
    bool setupCopy;
    bool otherFolder;
};

class MissingFile : public SettingsFileTest,
                    public ::testing::WithParamInterface<MissingFileCase> {};

TEST_P(MissingFile, RaisesNotFoundAndChangesNothing) {
    // "nowhere" is never created, so in the other-folder cases the folder itself is missing as
    // well as the file.
    const std::string folder = GetParam().otherFolder ? dir.File("nowhere") : ".";
    values.g_nVideoDriver = 7;
    values.g_nSetupVideoDriver = 8;
    // A generic lambda lets one body check either copy type.
    const auto loadFails = [](auto& settings) {
        // Set before the load so the check after it shows a failed load leaves the record alone.
        settings.Record().accountId = "kept";
        try {
            settings.LoadSettings();
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(e.cause(), FileError::Cause::NotFound);
            // The error carries the bare file name even when a folder was given.
            EXPECT_EQ(e.fileName(), "tamblix.ini");
            EXPECT_STREQ(e.what(), "tamblix.ini was not found.");
        }
        EXPECT_EQ(settings.Record().accountId, "kept");
    };
    if (GetParam().setupCopy) {
        SetupSettings settings(values, folder);
        loadFails(settings);
    } else {
        MainSettings settings(values, folder);
        loadFails(settings);
    }
    EXPECT_EQ(values.g_nVideoDriver, 7);
    EXPECT_EQ(values.g_nSetupVideoDriver, 8);
    // The folder stays empty: no settings file and no "nowhere" folder appear.
    EXPECT_THAT(FolderEntries(dir.path()), ::testing::IsEmpty()) << "a read never creates a file";
}

INSTANTIATE_TEST_SUITE_P(Copies, MissingFile,
                         ::testing::Values(MissingFileCase{"MainHere", false, false},
                                           MissingFileCase{"MainElsewhere", false, true},
                                           MissingFileCase{"SetupHere", true, false},
                                           MissingFileCase{"SetupElsewhere", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Something other than a small regular file under the name: either copy
// says so at once, as for a missing file, and reads nothing.
class OddSettingsFile : public SettingsFileTest,
                        public ::testing::WithParamInterface<std::tuple<OddFile, bool>> {};

TEST_P(OddSettingsFile, RaisesAtOnceAndChangesNothing) {
    const auto& [odd, setupCopy] = GetParam();
    // Builds the odd entry at the settings path; each OddFile also carries the cause the load is
    // expected to report.
    odd.make(dir.File("tamblix.ini"));
    values.g_nVideoDriver = 7;
    values.g_nSetupVideoDriver = 8;
    const auto loadFails = [&](auto& settings) {
        settings.Record().accountId = "kept";
        try {
            settings.LoadSettings();
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(e.cause(), odd.cause) << e.what();
            EXPECT_EQ(e.fileName(), "tamblix.ini");
        }
        EXPECT_EQ(settings.Record().accountId, "kept");
    };
    if (setupCopy) {
        SetupSettings settings(values);
        loadFails(settings);
    } else {
        MainSettings settings(values);
        loadFails(settings);
    }
    EXPECT_EQ(values.g_nVideoDriver, 7);
    EXPECT_EQ(values.g_nSetupVideoDriver, 8);
}

// Every odd kind is crossed with both copies; the test name is the kind's name followed by "Main"
// or "Setup".
INSTANTIATE_TEST_SUITE_P(Kinds, OddSettingsFile,
                         ::testing::Combine(::testing::ValuesIn(kOddFiles), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Setup" : "Main");
                         });

TEST_F(SettingsFileTest, DefaultFolderIsTheCurrentFolder) {
    // 32768 does not fit in 16 bits: the Main copy stores it as -32768, while the Setup copy keeps
    // 32768.
    dir.Write("tamblix.ini", "Account ID = here\r\nVFW Driver = 32768\r\n");
    MainSettings main(values);
    main.LoadSettings();
    EXPECT_EQ(main.Record().accountId, "here");
    EXPECT_EQ(values.g_nVideoDriver, -32768);
    SetupSettings setup(values);
    setup.LoadSettings();
    EXPECT_EQ(setup.Record().accountId, "here");
    EXPECT_EQ(values.g_nSetupVideoDriver, 32768);
}

// An empty file sets nothing, so a field set before the load keeps its value.
TEST_F(SettingsFileTest, EmptyFileChangesNoField) {
    dir.Write("tamblix.ini", "");
    MainSettings settings(values);
    settings.Record().login = "kept";
    settings.LoadSettings();
    EXPECT_EQ(settings.Record().login, "kept");
}

// ---- Writing ----------------------------------------------------------------

TEST_F(SettingsFileTest, SaveCreatesTheMainLayoutAndLoadReadsItBack) {
    MainSettings settings(values, dir.path());
    settings.Record().accountId = "cv9";
    // The Main copy keeps the refresh rate as text, so a value that is not a number must survive
    // the round trip unchanged.
    settings.Record().refreshRate = "5abc";
    settings.Record().password = "s3cret";
    values.g_nVideoDriver = -3;
    settings.SaveSettings();
    // The file must match the layout built from the record and driver number, and it must be the
    // only entry in the folder.
    EXPECT_EQ(dir.Read("tamblix.ini"), MainLayout(settings.Record(), -3));
    EXPECT_THAT(FolderEntries(dir.path()), ElementsAre("tamblix.ini"));

    // Fresh driver numbers, so the -3 read back can only come from the file.
    VideoDriverNumbers fresh;
    MainSettings again(fresh, dir.path());
    again.LoadSettings();
    EXPECT_EQ(again.Record().accountId, "cv9");
    EXPECT_EQ(again.Record().refreshRate, "5abc");
    EXPECT_EQ(again.Record().password, "") << "the password is never written";
    EXPECT_EQ(fresh.g_nVideoDriver, -3);
}

// The Setup copy reads a password from the file, but the SetupLayout it writes leaves it out.
TEST_F(SettingsFileTest, PasswordIsReadButGoneAfterTheNextWrite) {
    dir.Write("tamblix.ini", "Passwd = s3cret\r\nLogin = ann\r\n");
    SetupSettings settings(values);
    settings.LoadSettings();
    EXPECT_EQ(settings.Record().password, "s3cret");
    settings.Record().refreshMinutes = 5;
    settings.SaveSettings();
    EXPECT_EQ(dir.Read("tamblix.ini"), SetupLayout(settings.Record(), 0));
    EXPECT_EQ(dir.Read("tamblix.ini").find("s3cret"), std::string::npos);
}

TEST_F(SettingsFileTest, ReplacingKeepsThePermissionsOfTheOldFile) {
    dir.Write("tamblix.ini", "old");
    ASSERT_EQ(chmod(dir.File("tamblix.ini").c_str(), 0640), 0);
    // A save with no load before it replaces the existing file.
    MainSettings(values).SaveSettings();
    struct stat st {};
    ASSERT_EQ(stat(dir.File("tamblix.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A new file holds the user's login and page: nobody else may read it.
TEST_F(SettingsFileTest, ANewFileIsReadableByTheUserAlone) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.File("setup"))));
    // Under umask 022 a plain create would give 0644; expecting 0600 shows the writer sets the
    // mode itself.
    const mode_t umaskBefore = ::umask(022);
    MainSettings(values).SaveSettings();
    SetupSettings(values, dir.File("setup")).SaveSettings();
    ::umask(umaskBefore);
    struct stat main {};
    struct stat setup {};
    ASSERT_EQ(stat(dir.File("tamblix.ini").c_str(), &main), 0);
    ASSERT_EQ(stat(dir.File("setup/tamblix.ini").c_str(), &setup), 0);
    EXPECT_EQ(main.st_mode & 07777, 0600u);
    EXPECT_EQ(setup.st_mode & 07777, 0600u);
}

// ---- Writes that fail leave the old file whole --------------------------------

const std::string kOldFile = "Account ID = old\r\nRefresh Rate = 9\r\n";

// Pairs a test name with a function that saves one layout, with the given page text, into a
// folder.
struct FailingWrite {
    const char* name;
    void (*save)(VideoDriverNumbers&, const std::string& folder, const std::string& pageText);
};

const FailingWrite kWriters[] = {
    {"MainLayout",
     [](VideoDriverNumbers& v, const std::string& folder, const std::string& pageText) {
         MainSettings s(v, folder);
         s.Record().pageText = pageText;
         s.SaveSettings();
     }},
    {"SetupLayout",
     [](VideoDriverNumbers& v, const std::string& folder, const std::string& pageText) {
         SetupSettings s(v, folder);
         s.Record().pageText = pageText;
         s.SaveSettings();
     }},
};

// What the writer puts on disk with this page text.
std::string WrittenWith(const FailingWrite& writer, VideoDriverNumbers& v, const ScopedTestDir& dir,
                        const std::string& pageText) {
    // Overwrites the file in `dir` and returns what was written; used below to measure a layout's
    // size.
    writer.save(v, dir.path(), pageText);
    return dir.Read("tamblix.ini");
}

// At 4000 bytes, the page text alone exceeds the 1024-byte limit set in the full-disk test, so
// that write fails partway.
const std::string kFailingPageText(4000, 'p');

// A separate fixture from SettingsFileTest, parameterized by the writer, with its own fresh folder
// and numbers.
class FailedWrite : public ::testing::TestWithParam<FailingWrite> {
protected:
    ScopedTestDir dir;
    VideoDriverNumbers values;
};

TEST_P(FailedWrite, PartwayThroughByFullDiskLeavesOldFileAndNoTempFile) {
    dir.Write("tamblix.ini", kOldFile);
    try {
        // The limit lasts only for this block, so the later reads of the old file are not affected
        // by it.
        ScopedFileSizeLimit limit(1024);
        GetParam().save(values, dir.path(), kFailingPageText);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), FileError::Cause::DiskFull);
        EXPECT_EQ(e.fileName(), "tamblix.ini");
    }
    EXPECT_EQ(dir.Read("tamblix.ini"), kOldFile);
    // Only the original name remains: any temporary file used for the write was removed.
    EXPECT_THAT(FolderEntries(dir.path()), ElementsAre("tamblix.ini"));
}

TEST_P(FailedWrite, RenameOverAFolderLeavesItAndNoTempFile) {
    // A folder with content under the file's name cannot be replaced by the final rename.
    ASSERT_TRUE(QDir(QString::fromStdString(dir.path())).mkpath("tamblix.ini/inside"));
    EXPECT_THROW(GetParam().save(values, dir.path(), kFailingPageText), FileError);
    EXPECT_THAT(FolderEntries(dir.path()), ElementsAre("tamblix.ini"));
    // The folder and its content survive the failed save.
    EXPECT_THAT(FolderEntries(dir.File("tamblix.ini")), ElementsAre("inside"));
}

TEST_P(FailedWrite, MissingFolderRaisesAndCreatesNothing) {
    try {
        // The folder "gone" does not exist, so the save must fail without creating it.
        GetParam().save(values, dir.File("gone"), kFailingPageText);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.fileName(), "tamblix.ini");
    }
    EXPECT_THAT(FolderEntries(dir.path()), ElementsAre());
}

INSTANTIATE_TEST_SUITE_P(Writers, FailedWrite, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

// A file larger than its reader takes would stop every later start: the
// writer refuses it before anything is written, whichever layout and
// whatever values make it so large.
TEST_P(FailedWrite, AFileTooLargeToReadBackIsNotWritten) {
    dir.Write("tamblix.ini", kOldFile);
    try {
        // The page text alone is already kMaxFileBytes, so the whole file would be over the bound.
        GetParam().save(values, dir.path(), std::string(TextFile::kMaxFileBytes, 'p'));
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.fileName(), "tamblix.ini");
        EXPECT_THAT(e.what(), HasSubstr("larger than 1 MiB")) << e.what();
    }
    EXPECT_EQ(dir.Read("tamblix.ini"), kOldFile);
    EXPECT_THAT(FolderEntries(dir.path()), ElementsAre("tamblix.ini"));

    // Up to the bound, it is written and read back.
    const std::string withoutText = WrittenWith(GetParam(), values, dir, "");
    const std::string fits(TextFile::kMaxFileBytes - withoutText.size(), 'p');
    EXPECT_EQ(WrittenWith(GetParam(), values, dir, fits).size(), TextFile::kMaxFileBytes);
    // The Main copy reads back files of either layout, which works because the page text reads the
    // same from both.
    MainSettings readBack(values, dir.path());
    readBack.LoadSettings();
    EXPECT_EQ(readBack.Record().pageText, fits);
}

// "." and "" both give the bare relative name, and a trailing slash is not doubled.
TEST(SettingsFilePath, DotKeepsTheNameRelative) {
    EXPECT_EQ(SettingsFile::PathIn("."), "tamblix.ini");
    EXPECT_EQ(SettingsFile::PathIn(""), "tamblix.ini");
    EXPECT_EQ(SettingsFile::PathIn("/a/b"), "/a/b/tamblix.ini");
    EXPECT_EQ(SettingsFile::PathIn("/a/b/"), "/a/b/tamblix.ini");
}

} // namespace
