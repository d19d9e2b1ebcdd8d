// The installed launcher, run as a user's desktop would run it: a process
// with its own environment, in a prefix that holds a stand-in for the
// program. The stand-in records the folder it was started in and its
// arguments, and exits with a code of its own.
#include "FileSizeLimit.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <pwd.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The first settings file, byte for byte: the main layout for a user
// without an account and a refresh of 5 minutes.
const std::string kFirstSettings = "*** Do Not Modify This File ***\r\n"
                                   "*\r\n"
                                   "\r\n"
                                   "Account ID = Unregistered\r\n"
                                   "***\r\n"
                                   "Reg Code = \r\n"
                                   "***\r\n"
                                   "Refresh Rate = 5\r\n"
                                   "***\r\n"
                                   "VFW Driver = 0\r\n"
                                   "***\r\n"
                                   "File 1 = \r\n"
                                   "*\r\n"
                                   "\r\n"
                                   "Skin = \r\n"
                                   "***\r\n"
                                   "Category = 0\r\n"
                                   "*\r\n"
                                   "\r\n"
                                   "Heading = \r\n"
                                   "*\r\n"
                                   "\r\n"
                                   "Page Text = \r\n"
                                   "*\r\n"
                                   "\r\n"
                                   "Login = \r\n"
                                   "IP = \r\n";

constexpr int kStandInExit = 7;

// Reads in binary so CRLF line ends arrive unchanged.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Truncates the file and writes bytes as given, in binary.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Masks to 07777 to keep the permission, setuid, setgid and sticky bits and drop the file type. A
// failed stat is reported and yields 0.
mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Top-level names only, in a set, so directory order does not matter.
std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

struct Outcome {
    // Stays -1 when the launcher did not exit normally.
    int exitCode = -1;
    std::string err;
};

// A prefix with the launcher in bin/ and the stand-in program where the
// installed program lives, and a home folder of its own.
class LauncherRig {
public:
    LauncherRig() {
        // Made canonical so paths compare equal with the physical folder that "pwd -P" records,
        // even if the temporary folder sits behind a symlink.
        root = fs::canonical(m_dir.path().toStdString());
        fs::create_directories(bin());
        fs::create_directories(programDir());
        fs::create_directories(home());
        // CORVALEN_LAUNCHER is the built launcher, named by a build-time define.
        fs::copy_file(CORVALEN_LAUNCHER, bin() / "corvalen-controller");
        WriteFile(programDir() / "corvalen-controller", "#!/bin/sh\n"
                                                        "pwd -P >\"${0%/*}/ran-in\"\n"
                                                        "printf '%s\\n' \"$@\" >\"${0%/*}/args\"\n"
                                                        "exit " +
                                                            std::to_string(kStandInExit) + "\n");
        fs::permissions(programDir() / "corvalen-controller", fs::perms::owner_all);
    }

    fs::path bin() const { return root / "prefix/bin"; }
    fs::path programDir() const { return root / "prefix/libexec/corvalen-controller"; }
    fs::path home() const { return root / "home"; }
    // The folder expected when XDG_DATA_HOME does not apply.
    fs::path defaultFolder() const { return home() / ".local/share/corvalen-controller"; }

    // Runs the launcher with only the given environment (and a PATH for
    // the stand-in's shell).
    Outcome Launch(const std::map<std::string, std::string>& env, const QStringList& args = {},
                   mode_t umaskForRun = 022) {
        // A fresh environment, so nothing from the test's own environment reaches the launcher.
        QProcessEnvironment environment;
        environment.insert("PATH", "/usr/bin:/bin");
        for (const auto& [name, value] : env)
            environment.insert(QString::fromStdString(name), QString::fromStdString(value));
        QProcess launcher;
        launcher.setProcessEnvironment(environment);
        // The umask is set in the child before the launcher starts, so the launcher inherits it.
        launcher.setChildProcessModifier([umaskForRun] { ::umask(umaskForRun); });
        launcher.start(QString::fromStdString(bin() / "corvalen-controller"), args);
        EXPECT_TRUE(launcher.waitForFinished(20000)) << "the launcher did not end";
        // A crash or a kill is reported as -1, never as the launcher's code.
        return {launcher.exitStatus() == QProcess::NormalExit ? launcher.exitCode() : -1,
                launcher.readAllStandardError().toStdString()};
    }

    bool ProgramRan() const { return fs::exists(programDir() / "ran-in"); }
    // Drops the one newline that pwd writes.
    std::string RanIn() const {
        std::string folder = ReadFile(programDir() / "ran-in");
        if (!folder.empty() && folder.back() == '\n')
            folder.pop_back();
        return folder;
    }

    fs::path root;

private:
    // The temporary folder, and with it the whole rig, is removed when the rig is destroyed.
    QTemporaryDir m_dir;
};

TEST(Launcher, FirstStartMakesAPrivateFolderWithTheFirstSettingsAndStartsTheProgramThere) {
    LauncherRig rig;
    const fs::path data = rig.root / "data";
    const fs::path folder = data / "corvalen-controller";

    // A umask that would take the owner's own rights away.
    const Outcome run =
        rig.Launch({{"HOME", rig.home()}, {"XDG_DATA_HOME", data}}, {"-style", "fusion"}, 0277);

    EXPECT_EQ(run.exitCode, kStandInExit) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(rig.RanIn(), folder.string());
    // The launcher's own arguments reach the program unchanged and in order.
    EXPECT_EQ(ReadFile(rig.programDir() / "args"), "-style\nfusion\n");
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(data), 0700u) << "a missing parent is made private too";
    EXPECT_EQ(ReadFile(folder / "tamblix.ini"), kFirstSettings);
    // Only the settings file remains, so no temporary file written on the way is left behind.
    EXPECT_EQ(Entries(folder), std::set<std::string>{"tamblix.ini"}) << "no temporary file left";
}

struct LocationCase {
    const char* name;
    std::optional<std::string> xdgDataHome; // relative to the rig's root when not absolute
    bool usesXdg;
};

class WorkFolderLocation : public testing::TestWithParam<LocationCase> {};

TEST_P(WorkFolderLocation, FollowsTheXdgRule) {
    const LocationCase& c = GetParam();
    LauncherRig rig;
    std::map<std::string, std::string> env{{"HOME", rig.home()}};
    if (c.xdgDataHome)
        env["XDG_DATA_HOME"] = c.usesXdg ? (rig.root / *c.xdgDataHome).string() : *c.xdgDataHome;

    const Outcome run = rig.Launch(env);

    const fs::path expected =
        c.usesXdg ? rig.root / *c.xdgDataHome / "corvalen-controller" : rig.defaultFolder();
    EXPECT_EQ(run.exitCode, kStandInExit) << run.err;
    EXPECT_EQ(rig.RanIn(), expected.string());
    EXPECT_EQ(ReadFile(expected / "tamblix.ini"), kFirstSettings);
}

// A trailing slash gives the same folder; an empty or relative value falls back to the folder
// under home.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkFolderLocation,
    testing::Values(LocationCase{"XdgDataHomeSet", "xdg/data", true},
                    LocationCase{"XdgDataHomeWithTrailingSlash", "xdg/data/", true},
                    LocationCase{"XdgDataHomeUnset", std::nullopt, false},
                    LocationCase{"XdgDataHomeEmpty", "", false},
                    LocationCase{"XdgDataHomeRelativeIsIgnored", "xdg/data", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Launcher, TheFirstSettingsFileIsReadableByTheUserAlone) {
    LauncherRig rig;
    // With umask 022 a new file would normally get 0644, so 0600 shows the file was made private
    // on purpose.
    const Outcome run = rig.Launch({{"HOME", rig.home()}}, {}, 022);
    EXPECT_EQ(run.exitCode, kStandInExit) << run.err;
    EXPECT_EQ(ModeOf(rig.defaultFolder() / "tamblix.ini"), 0600u);
}

// A work folder that someone else can change is no place for the user's
// account and pictures: the launcher says so, with the command that mends
// it, and starts nothing in it.
struct UnsafeCase {
    const char* name;
    mode_t mode;
    uid_t owner;       // 0: the user running the test
    std::string fault; // what the message says is wrong
    std::string mend;  // the command it offers, before the quoted folder
};

class UnsafeWorkFolder : public testing::TestWithParam<UnsafeCase> {};

// Each bad folder is refused before anything is written, with exit code 1 and one exact message.
TEST_P(UnsafeWorkFolder, IsRefusedWithTheCommandThatMendsIt) {
    const UnsafeCase& c = GetParam();
    LauncherRig rig;
    const fs::path folder = rig.defaultFolder();
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
    if (c.owner != 0) {
        // A group of -1 leaves the group unchanged, as chown allows.
        ASSERT_EQ(::chown(folder.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    }

    const Outcome run = rig.Launch({{"HOME", rig.home()}});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(rig.ProgramRan());
    EXPECT_EQ(run.err, "corvalen-controller: The work folder " + folder.string() + " " + c.fault +
                           ", so the program does not start in it. To mend it, run: " + c.mend +
                           " '" + folder.string() + "'\n");
    // The folder stays empty, so no first settings file is written into a refused folder.
    EXPECT_EQ(Entries(folder), std::set<std::string>{}) << "nothing is written into it";
}

// Falls back to the numeric user ID when there is no passwd entry.
std::string UserName() {
    const passwd* pw = ::getpwuid(::getuid());
    return pw ? pw->pw_name : std::to_string(::getuid());
}

// The sticky bit does not make a world-writable folder acceptable. A folder owned by someone else
// is mended with "chown -R user:" and not with chmod.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnsafeWorkFolder,
    testing::Values(
        UnsafeCase{"WritableByEveryone", 0777, 0, "can be changed by other users", "chmod 700"},
        UnsafeCase{"WritableByTheGroup", 0770, 0, "can be changed by other users", "chmod 700"},
        UnsafeCase{"StickyLikeTmp", 01777, 0, "can be changed by other users", "chmod 700"},
        UnsafeCase{"OwnedByAnotherUser", 0700, 54321, "belongs to another user",
                   "sudo chown -R " + UserName() + ":"}),
    [](const auto& info) { return std::string(info.param.name); });

// The autostart entry's command: the program starts in the folder named, with
// the flag that says it was started at login, and the launcher makes nothing.
TEST(Launcher, AWorkFolderOfItsOwnIsUsedAsItIs) {
    LauncherRig rig;
    // The space in the folder's name checks that the path is passed through unsplit.
    const fs::path camera = rig.root / "cams/garden cam";
    fs::create_directories(camera);
    // Both option spellings, with the folder before or after --at-login. The launcher removes
    // --work-folder and its value and passes only --at-login on.
    for (const QStringList& args :
         {QStringList{"--at-login", "--work-folder", QString::fromStdString(camera)},
          QStringList{"--work-folder=" + QString::fromStdString(camera), "--at-login"}}) {
        const Outcome run = rig.Launch({{"HOME", rig.home()}}, args);
        EXPECT_EQ(run.exitCode, kStandInExit) << run.err;
        EXPECT_EQ(rig.RanIn(), camera.string());
        EXPECT_EQ(ReadFile(rig.programDir() / "args"), "--at-login\n");
    }
    // A named folder gets no settings file, and the default folder is never made.
    EXPECT_EQ(Entries(camera), std::set<std::string>{}) << "no first settings in a folder named";
    EXPECT_FALSE(fs::exists(rig.defaultFolder()));
}

// In the build folder the launcher sits in launcher/, the program beside it.
TEST(Launcher, InTheBuildFolderItStartsTheProgramBuiltBesideIt) {
    // The program is copied one level above the launcher's folder, as in a build tree.
    LauncherRig rig;
    const fs::path build = rig.root / "build";
    fs::create_directories(build / "launcher");
    fs::copy_file(CORVALEN_LAUNCHER, build / "launcher/corvalen-controller");
    fs::copy_file(rig.programDir() / "corvalen-controller", build / "corvalen-controller");
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("HOME", QString::fromStdString(rig.home()));
    QProcess launcher;
    launcher.setProcessEnvironment(env);
    launcher.start(QString::fromStdString(build / "launcher/corvalen-controller"), {"--at-login"});
    ASSERT_TRUE(launcher.waitForFinished(20000));
    EXPECT_EQ(launcher.exitCode(), kStandInExit) << launcher.readAllStandardError().toStdString();
    EXPECT_EQ(ReadFile(build / "args"), "--at-login\n");
}

TEST(Launcher, AWorkFolderThatCannotBeUsedIsAClearError) {
    LauncherRig rig;
    WriteFile(rig.root / "a-file", "not a folder\n");
    const std::string missing = (rig.root / "unplugged-disk/cam").string();
    const fs::path shared = rig.root / "shared-cam";
    fs::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    // Each case pairs arguments with the message the launcher must print after its name.
    const struct {
        QStringList args;
        std::string err;
    } cases[] = {
        {{"--work-folder", QString::fromStdString(missing)},
         "Cannot use the work folder " + missing + ": No such file or directory"},
        {{"--work-folder", QString::fromStdString(rig.root / "a-file")},
         "Cannot use the work folder " + (rig.root / "a-file").string() + ": it is not a folder"},
        {{"--work-folder", "cams/garden"}, "The work folder must be an absolute path: cams/garden"},
        {{"--work-folder"}, "--work-folder needs a folder"},
        {{"--work-folder=/a", "--work-folder=/b"}, "The work folder is given twice"},
        {{"--work-folder", QString::fromStdString(shared)},
         "The work folder " + shared.string() +
             " can be changed by other users, so the program does not start in it. To mend it, "
             "run: chmod 700 '" +
             shared.string() + "'"},
    };
    // Every case ends with exit code 1 and exactly one line on stderr.
    for (const auto& c : cases) {
        const Outcome run = rig.Launch({{"HOME", rig.home()}}, c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "corvalen-controller: " + c.err + "\n");
    }
    EXPECT_FALSE(rig.ProgramRan());
}

TEST(Launcher, ASecondRunLeavesTheSettingsFileAlone) {
    LauncherRig rig;
    ASSERT_EQ(rig.Launch({{"HOME", rig.home()}}).exitCode, kStandInExit);
    const fs::path file = rig.defaultFolder() / "tamblix.ini";
    // What the program leaves after enrolment, a day old.
    const std::string enrolled = "*** Do Not Modify This File ***\r\nAccount ID = alice\r\n";
    WriteFile(file, enrolled);
    // Backdated by a day so that any rewrite would show as a changed time.
    const auto written = fs::last_write_time(file) - std::chrono::hours(24);
    fs::last_write_time(file, written);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    const Outcome run = rig.Launch({{"HOME", rig.home()}});

    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(run.exitCode, kStandInExit) << run.err;
    EXPECT_EQ(ReadFile(file), enrolled);
    // The same inode means the file was not replaced, for example by renaming a new copy over it.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(fs::last_write_time(file), written);
    EXPECT_EQ(Entries(rig.defaultFolder()), std::set<std::string>{"tamblix.ini"});
}

// Settings that are there in another form than the plain file count as there.
struct PresentCase {
    const char* name;
    const char* entry; // made in the work folder before the run
    bool danglingLink; // the entry is a link that leads nowhere
};

class SettingsAlreadyThere : public testing::TestWithParam<PresentCase> {};

// A settings file spelled in other case counts as present, and a dangling link counts as present
// without being followed or replaced.
TEST_P(SettingsAlreadyThere, IsNeitherReplacedNorJoinedByASecondFile) {
    const PresentCase& c = GetParam();
    LauncherRig rig;
    fs::create_directories(rig.defaultFolder());
    const fs::path entry = rig.defaultFolder() / c.entry;
    if (c.danglingLink)
        fs::create_symlink(rig.root / "elsewhere/tamblix.ini", entry);
    else
        WriteFile(entry, "Account ID = bob\r\n");

    const Outcome run = rig.Launch({{"HOME", rig.home()}});

    EXPECT_EQ(run.exitCode, kStandInExit) << run.err;
    // No second settings file appears beside the existing entry.
    EXPECT_EQ(Entries(rig.defaultFolder()), std::set<std::string>{c.entry});
    if (c.danglingLink)
        EXPECT_TRUE(fs::is_symlink(entry) && !fs::exists(entry));
    else
        EXPECT_EQ(ReadFile(entry), "Account ID = bob\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsAlreadyThere,
                         testing::Values(PresentCase{"OtherSpelling", "TAMBLIX.INI", false},
                                         PresentCase{"DanglingLink", "tamblix.ini", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BlockedCase {
    const char* name;
    const char* blocker; // a plain file at this place, relative to the rig's root
};

class FolderCannotBeMade : public testing::TestWithParam<BlockedCase> {};

TEST_P(FolderCannotBeMade, IsAClearErrorAndTheProgramDoesNotStart) {
    const BlockedCase& c = GetParam();
    LauncherRig rig;
    // Makes the blocker's parent folders so the plain file can be written in place.
    fs::create_directories((rig.root / c.blocker).parent_path());
    WriteFile(rig.root / c.blocker, "in the way\n");
    const fs::path folder = rig.root / "data/corvalen-controller";

    const Outcome run = rig.Launch({{"HOME", rig.home()}, {"XDG_DATA_HOME", rig.root / "data"}});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(rig.ProgramRan());
    // The message names the folder wanted and the plain file that blocks it.
    EXPECT_EQ(run.err, "corvalen-controller: Cannot make the work folder " + folder.string() +
                           ": " + (rig.root / c.blocker).string() +
                           " exists and is not a folder\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderCannotBeMade,
                         testing::Values(BlockedCase{"FileInPlaceOfTheFolder",
                                                     "data/corvalen-controller"},
                                         BlockedCase{"FileInPlaceOfAParent", "data"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first settings text is well over 100 bytes, so the write cannot finish.
TEST(Launcher, ASettingsFileThatCannotBeWrittenWholeIsNotWrittenAtAll) {
    LauncherRig rig;
    Outcome run;
    {
        // Inherited by the launcher: its files may not grow past 100 bytes.
        ScopedFileSizeLimit limit(100);
        // The limit applies only inside this scope, around the launch.
        run = rig.Launch({{"HOME", rig.home()}});
    }

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(rig.ProgramRan());
    EXPECT_EQ(run.err, "corvalen-controller: Cannot write the first settings file " +
                           (rig.defaultFolder() / "tamblix.ini").string() + ": File too large\n");
    // The folder is empty, so neither a partial file nor a temporary file remains.
    EXPECT_EQ(Entries(rig.defaultFolder()), std::set<std::string>{}) << "nothing half-written";
}

TEST(Launcher, AMissingProgramIsAClearError) {
    LauncherRig rig;
    fs::remove(rig.programDir() / "corvalen-controller");

    const Outcome run = rig.Launch({{"HOME", rig.home()}});

    EXPECT_EQ(run.exitCode, 1);
    // The message ends with the system's error text for the missing program.
    EXPECT_EQ(run.err, "corvalen-controller: Cannot start the program " +
                           (rig.programDir() / "corvalen-controller").string() +
                           ": No such file or directory\n");
}

// With a display, the error is also shown in a box, which holds the launcher
// until the user closes it. A real X server, found by its title.
TEST(Launcher, AnErrorIsShownInABoxWhenThereIsADisplay) {
    // The test is skipped when either tool is missing.
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xvfb.isEmpty() || xdotool.isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    LauncherRig rig;
    // A plain file where the data folder should be makes the launcher fail and show its box.
    WriteFile(rig.root / "data", "in the way\n");

    QProcess server;
    // -displayfd 1 makes Xvfb print its display number on stdout once it is ready to accept
    // clients.
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForReadyRead(10000)) << "Xvfb did not start";
    const QString display = ":" + QString::fromLatin1(server.readAllStandardOutput()).trimmed();

    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("HOME", QString::fromStdString(rig.home()));
    env.insert("XDG_DATA_HOME", QString::fromStdString(rig.root / "data"));
    env.insert("DISPLAY", display);
    QProcess launcher;
    launcher.setProcessEnvironment(env);
    // stdout and stderr merged, so the error text can be read from one stream.
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    launcher.start(QString::fromStdString(rig.bin() / "corvalen-controller"));
    ASSERT_TRUE(launcher.waitForStarted(5000));

    QProcess search;
    search.setProcessEnvironment(env);
    // --sync waits until a visible window whose title is exactly the launcher's name appears.
    search.start(xdotool, {"search", "--sync", "--onlyvisible", "--name", "^corvalen-controller$"});
    const bool found = search.waitForFinished(20000) && search.exitCode() == 0;
    // The first window ID found is the one that will get the key press.
    const QString window = QString::fromLatin1(search.readAllStandardOutput()).split('\n').first();
    EXPECT_TRUE(found) << "no box appeared";
    // Still running here means the launcher is waiting for the box to close.
    EXPECT_EQ(launcher.state(), QProcess::Running) << "the launcher did not wait for the box";
    launcher.waitForReadyRead(1000);
    EXPECT_NE(QString::fromLatin1(launcher.readAll()).indexOf("Cannot make the work folder"), -1)
        << "the text is on stderr as well";

    if (found) {
        QProcess press;
        press.setProcessEnvironment(env);
        // Return closes the box once the window has focus.
        press.start(xdotool, {"windowfocus", "--sync", window, "key", "Return"});
        press.waitForFinished(10000);
    }
    const bool ended = launcher.waitForFinished(10000);
    // Killed so a launcher that hangs cannot outlive the test.
    if (!ended)
        launcher.kill();
    EXPECT_TRUE(ended) << "closing the box did not end the launcher";
    EXPECT_EQ(launcher.exitCode(), 1);
    EXPECT_FALSE(rig.ProgramRan());
    // The X server is stopped last, after the launcher has ended.
    server.terminate();
    server.waitForFinished(5000);
}

} // namespace
