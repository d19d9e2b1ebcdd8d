/*
 * Tests AutostartEntry, both the text it makes and the file it writes and removes. ExecOf reads an
 * entry's Exec value back through XdgClasses and CommandLine, so tests compare the arguments a
 * desktop would run rather than raw text, and Validate asks desktop-file-validate about a written
 * file. kFolders covers spaces, quotes, shell characters, percent signs, blanks at either end and
 * non-ASCII letters.
 */
#include "TestDir.h"
#include "controls/CommandLine.h"
#include "controls/XdgClasses.h"
#include "platform/FileError.h"
#include "unattended/AutostartEntry.h"

#include <QProcess>
#include <QStandardPaths>
#include <gmock/gmock.h>
#include <sys/stat.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The arguments a desktop would run, read back from the entry as the
// desktop reads it: the value's escapes undone, then the Exec quoting.
std::vector<std::string> ExecOf(const std::string& entry) {
    const std::optional<std::string> exec = XdgClasses::DesktopEntryExec(entry);
    EXPECT_TRUE(exec.has_value()) << entry;
    std::string line;
    // "%%" is a literal "%" in an Exec line.
    for (size_t i = 0; exec && i < exec->size(); ++i) {
        line += (*exec)[i];
        if ((*exec)[i] == '%' && i + 1 < exec->size() && (*exec)[i + 1] == '%')
            ++i;
    }
    // A line that cannot be split gives one marker argument, so the ElementsAre check fails
    // showing it.
    return CommandLine::Split(line).value_or(std::vector<std::string>{"<unsplittable>"});
}

// desktop-file-validate's verdict: empty when it accepts the file.
std::string Validate(const std::string& path) {
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {QString::fromStdString(path)});
    if (!validate.waitForFinished(30000))
        return "desktop-file-validate did not finish";
    const QString out = QString::fromUtf8(validate.readAll()).trimmed();
    // Any output at all, warnings included, counts as a failure even with exit code 0.
    return validate.exitCode() == 0 && out.isEmpty()
               ? ""
               : out.toStdString() + " (exit " + std::to_string(validate.exitCode()) + ")";
}

// Folders whose names the desktop-entry rules must quote or escape.
const char* const kFolders[] = {
    "/home/ann/.local/share/corvalen-controller",
    "/home/ann/My Cameras/garden cam",
    "/home/ann/cams/\"quoted\" $HOME `x` back\\slash",
    "/home/ann/cams/100% sure; (yes) & <no> | #1 ~ * ?",
    "/home/ann/cams/ leading and trailing blank ",
    "/home/ann/Kameras/Gärten – Süd",
    "/home/ann/cams/it's",
};

TEST(AutostartEntry, TheEntryStartsTheLauncherForItsFolderWhateverTheNames) {
    for (const char* folder : kFolders) {
        const AutostartEntry entry("/home/ann/.config", folder);
        // The launcher's own path holds a space, "$" and "%", so its quoting is checked along with
        // the folder's.
        const std::string launcher = std::string("/opt/odd path/$bin%/corvalen-controller");
        // With true, the folder travels as the argument after "--work-folder".
        EXPECT_THAT(ExecOf(entry.Text({launcher, true})),
                    ElementsAre(launcher, "--at-login", "--work-folder", folder))
            << folder;
    }
}

TEST(AutostartEntry, WithoutALauncherTheProgramStartsInTheFolder) {
    const AutostartEntry entry("/home/ann/.config", "/home/ann/cams/ garden\\cam");
    const std::string text =
        entry.Text({"/usr/libexec/corvalen-controller/corvalen-controller", false});
    // With false there is no folder argument; the folder goes into Path= instead.
    EXPECT_THAT(ExecOf(text),
                ElementsAre("/usr/libexec/corvalen-controller/corvalen-controller", "--at-login"));
    // The C++ literal's four backslashes are two in the file: the entry's value escape doubles a
    // backslash.
    EXPECT_THAT(text, HasSubstr("\nPath=/home/ann/cams/ garden\\\\cam\n"));
}

TEST(AutostartEntry, IsWrittenValidAndRemoved) {
    ScopedTestDir dir;
    // The config folder does not exist yet, so Write must create it and its autostart folder.
    const std::string config = dir.File("config"); // made by the write
    for (const char* folder : kFolders) {
        const AutostartEntry entry(config, folder);
        EXPECT_FALSE(entry.Exists());
        entry.Write({"/usr/bin/corvalen-controller", true});
        ASSERT_TRUE(entry.Exists()) << folder;
        EXPECT_THAT(entry.Path(),
                    ::testing::StartsWith(config + "/autostart/corvalen-controller-"));
        EXPECT_EQ(Validate(entry.Path()), "") << folder;
        entry.Remove();
        EXPECT_FALSE(entry.Exists()) << folder;
        // A second Remove finds no file and must not throw.
        entry.Remove(); // nothing there: nothing happens
    }
}

TEST(AutostartEntry, EachWorkFolderHasItsOwnEntry) {
    const AutostartEntry garden("/c", "/cams/garden"), street("/c", "/cams/street");
    EXPECT_NE(garden.Path(), street.Path());
    // The path depends only on the two folders: the same ones give the same path.
    EXPECT_EQ(garden.Path(), AutostartEntry("/c", "/cams/garden").Path());
}

TEST(AutostartEntry, ANameNoEntryCanHoldIsRefusedAndNothingIsWritten) {
    ScopedTestDir dir;
    // A name with a newline, one with a control byte, and one in Latin-1; each must raise Unusable
    // and leave no file behind.
    for (const std::string& folder : {std::string("/cams/two\nlines"), std::string("/cams/\x01"),
                                      std::string("/cams/latin1-\xe9t\xe9")}) {
        const AutostartEntry entry(dir.path(), folder);
        EXPECT_THROW(entry.Write({"/usr/bin/corvalen-controller", true}), AutostartEntry::Unusable)
            << folder;
        EXPECT_FALSE(entry.Exists());
    }
}

TEST(AutostartEntry, AFolderThatCannotBeMadeIsAFileErrorNamingIt) {
    ScopedTestDir dir;
    // A file sits where the config folder would go, so the autostart folder cannot be made and the
    // FileError message must name that path.
    dir.Write("config", "a file where the folder should be");
    const AutostartEntry entry(dir.File("config"), "/cams/garden");
    try {
        entry.Write({"/usr/bin/corvalen-controller", true});
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_THAT(e.what(), HasSubstr(dir.File("config")));
    }
}

} // namespace
