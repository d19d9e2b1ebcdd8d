// Launch with the processes faked: what xdg-open's outcome means, when the
// fallback runs and with what, and the texts of the error box.

#include "controls/LinkLauncher.h"
#include "controls/OpenErrors.h"

#include <cerrno>
#include <deque>
#include <gmock/gmock.h>
#include <map>

using ::testing::ElementsAre;

namespace {

using Args = std::vector<std::string>;
using State = StartOutcome::State;

// Records each start; answers from a script, "still running" when it runs
// out.
class FakeStarter : public IProcessStarter {
public:
    // Records every argv and wait, then pops the next scripted outcome. With the script empty it
    // reports Running, which the StillRunning case maps to the success code 42.
    StartOutcome Start(const Args& argv, int waitMs) override {
        starts.push_back(argv);
        waits.push_back(waitMs);
        if (outcomes.empty())
            return {State::Running};
        StartOutcome o = outcomes.front();
        outcomes.pop_front();
        return o;
    }
    std::vector<Args> starts;
    std::vector<int> waits;
    std::deque<StartOutcome> outcomes;
};

StartOutcome Exited(int code) {
    // An exited outcome carries no error (0) and the given exit code. NotStarted below carries
    // only an errno.
    return {State::Exited, 0, code};
}
StartOutcome NotStarted(int error) {
    return {State::FailedToStart, error};
}

const std::string kAddr = "http://www.corvalen.com/newuser.asp?ZoneName=a%20b&Password=482";

class Launcher : public ::testing::Test {
protected:
    int Launch(const std::string& address = kAddr) {
        // Every call builds fresh directories and a new registry over the files map, so browsers
        // installed between calls are seen. The starter is shared, so starts and waits build up
        // across calls within a test.
        XdgDirs dirs;
        dirs.configHome = "/cfg";
        dirs.dataHome = "/data";
        XdgClassRegistry classes(
            dirs, [this](const std::string& path) -> std::optional<std::string> {
                auto it = files.find(path);
                // A path that is not in files comes back as nullopt, which the registry treats as
                // a missing file.
                return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
            });
        // earlyFailureMs is the wait given to the starter for xdg-open. The first test checks that
        // 1500 arrives unchanged.
        XdgLinkLauncher launcher(starter, classes, {.opener = "xdg-open", .earlyFailureMs = 1500});
        return launcher.Launch(address);
    }
    void InstallBrowser(const std::string& exec) {
        // Writes a user mimeapps.list that names web.desktop as the text/html default, plus that
        // entry under the data home with the given Exec line.
        files["/cfg/mimeapps.list"] = "[Default Applications]\ntext/html=web.desktop\n";
        files["/data/applications/web.desktop"] = "[Desktop Entry]\nExec=" + exec + "\n";
    }

    FakeStarter starter;
    std::map<std::string, std::string> files;
};

TEST_F(Launcher, XdgOpenGetsTheAddressAsItsOnlyArgumentAndABoundedWait) {
    // No outcome is scripted, so xdg-open reports Running and the launch succeeds with a single
    // start.
    EXPECT_GT(Launch(), 32);
    EXPECT_THAT(starter.starts, ElementsAre(Args{"xdg-open", kAddr}));
    EXPECT_THAT(starter.waits, ElementsAre(1500));
}

struct OpenerCase {
    const char* name;
    StartOutcome outcome;
    // A result above 32 is a success; 32 or below is a failure code.
    int code; // without a fallback
};

class OpenerOutcome : public Launcher, public ::testing::WithParamInterface<OpenerCase> {};

TEST_P(OpenerOutcome, MapsToALaunchCodeAndFallsBackOnlyOnFailure) {
    starter.outcomes = {GetParam().outcome};
    const int code = Launch();
    EXPECT_EQ(code, GetParam().code);
    // The first run has no browser installed, so exactly one start happens. For failures, the
    // second run installs one and expects the fallback to receive the address in place of %u.
    EXPECT_EQ(starter.starts.size(), 1u); // no default browser to fall back on
    if (code > 32)
        return;
    // With a default browser, a failure is the fallback's cue.
    starter.starts.clear();
    starter.outcomes = {GetParam().outcome};
    InstallBrowser("browser %u");
    EXPECT_GT(Launch(), 32);
    EXPECT_THAT(starter.starts, ElementsAre(Args{"xdg-open", kAddr}, Args{"browser", kAddr}));
    EXPECT_EQ(starter.waits.back(), 0); // a browser is started, never awaited
}

// A running process, exit 0, an unknown exit code and -1 all give 42. Exits 1, 3 and 4, and a
// missing xdg-open (ENOENT), give 31. Exit 2 gives 2. Exit 5 and EACCES give 5.
INSTANTIATE_TEST_SUITE_P(
    Launch, OpenerOutcome,
    ::testing::Values(
        OpenerCase{"StillRunning", {State::Running}, 42}, OpenerCase{"ExitedAtOnce", Exited(0), 42},
        OpenerCase{"UnknownExitCode", Exited(9), 42}, OpenerCase{"KilledBySignal", Exited(-1), 42},
        OpenerCase{"SyntaxError", Exited(1), 31}, OpenerCase{"FileMissing", Exited(2), 2},
        OpenerCase{"NoHandler", Exited(3), 31}, OpenerCase{"ActionFailed", Exited(4), 31},
        OpenerCase{"Unreadable", Exited(5), 5}, OpenerCase{"NoXdgOpen", NotStarted(ENOENT), 31},
        OpenerCase{"XdgOpenNotExecutable", NotStarted(EACCES), 5}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrnoCase {
    const char* name;
    int error;
    int code;
};

class FallbackStartFails : public Launcher, public ::testing::WithParamInterface<ErrnoCase> {};

TEST_P(FallbackStartFails, ReportsTheErrnoAsItsCode) {
    InstallBrowser("/opt/browser %u");
    // xdg-open exits 3, so the fallback is tried and fails to start with the case's errno. The
    // launch then returns that errno's code, for example ENOMEM gives 8 and EAGAIN gives 0.
    starter.outcomes = {Exited(3), NotStarted(GetParam().error)};
    EXPECT_EQ(Launch(), GetParam().code);
    EXPECT_EQ(starter.starts.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Launch, FallbackStartFails,
    ::testing::Values(ErrnoCase{"NoSuchFile", ENOENT, 2}, ErrnoCase{"NotAFolder", ENOTDIR, 3},
                      ErrnoCase{"AccessDenied", EACCES, 5}, ErrnoCase{"NotPermitted", EPERM, 5},
                      ErrnoCase{"OutOfMemory", ENOMEM, 8}, ErrnoCase{"NotAProgram", ENOEXEC, 11},
                      ErrnoCase{"BeingWritten", ETXTBSY, 26},
                      ErrnoCase{"OutOfProcesses", EAGAIN, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Launcher, AnOverLongCommandLineIsRefusedAndTheShellsCodeStands) {
    InstallBrowser("browser %u");
    starter.outcomes = {Exited(2)};
    // With a 600-character address, the fallback is never started. The result is code 2, mapped
    // from xdg-open's exit 2.
    EXPECT_EQ(Launch("http://x/" + std::string(600, 'a')), 2);
    EXPECT_EQ(starter.starts.size(), 1u);
}

TEST_F(Launcher, AnUnusableDefaultCommandLeavesTheShellsCode) {
    // Because the quote never closes, the Exec line cannot be split. The fallback is skipped, and
    // exit 3 gives 31.
    InstallBrowser(R"("/opt/browser %u)"); // quote never closes
    starter.outcomes = {Exited(3)};
    EXPECT_EQ(Launch(), 31);
    EXPECT_EQ(starter.starts.size(), 1u);
}

TEST_F(Launcher, TheAddressReachesTheFallbackBrowserAsOneArgument) {
    InstallBrowser(R"("/opt/My Browser/run" --new-tab "%u" --after)");
    starter.outcomes = {Exited(4)};
    // The quoted program path stays one argument, and the address, with its spaces, semicolon, $(
    // ), backticks and quotes, reaches the browser as one argv element in place of "%u".
    const std::string address = "http://x/a b;c $(touch pwned) `id` \"q\"";
    EXPECT_GT(Launch(address), 32);
    ASSERT_EQ(starter.starts.size(), 2u);
    EXPECT_EQ(starter.starts[1], (Args{"/opt/My Browser/run", "--new-tab", address}));
}

struct TextCase {
    const char* name;
    int code;
    std::string text;
};

class OpenError : public ::testing::TestWithParam<TextCase> {};

TEST_P(OpenError, ExplainsTheCodeUnderTheHeading) {
    // Every message starts with "Unable to open hyperlink:" and a blank line. Codes with no text
    // of their own, such as 12 or -7, give "Unknown Error (n) occurred."
    EXPECT_EQ(OpenErrorText(GetParam().code), "Unable to open hyperlink:\n\n" + GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    OpenErrorText, OpenError,
    ::testing::Values(
        TextCase{"OutOfResources", 0, "The operating system is out\nof memory or resources."},
        TextCase{"FileNotFound", 2, "The specified file was not found."},
        TextCase{"AccessDenied", 5, "The operating system denied\naccess to the specified file."},
        TextCase{"BadProgram", 11,
                 "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        TextCase{"SharingViolationEndsWithASpace", 26, "A sharing violation occurred. "},
        TextCase{"DdeBusy", 30,
                 "The DDE transaction could not\nbe completed because other DDE "
                 "transactions\nwere being processed."},
        TextCase{"NoAssociation", 31,
                 "There is no application associated\nwith the given filename extension."},
        TextCase{"LibraryNotFound", 32, "The specified dynamic-link library was not found."},
        TextCase{"UnknownTwelve", 12, "Unknown Error (12) occurred."},
        TextCase{"UnknownNegative", -7, "Unknown Error (-7) occurred."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
