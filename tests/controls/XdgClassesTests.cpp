// The registry stand-in: which desktop entry opens web pages, and its command
// line, from mimeapps.list files and desktop entries held in memory.

#include "controls/XdgClasses.h"

#include <gmock/gmock.h>
#include <map>

using ::testing::ElementsAre;

namespace {

// Fixed directories with one config dir and two data dirs; the order of dataDirs is the order in
// which entries are searched.
XdgDirs Dirs() {
    XdgDirs d;
    d.configHome = "/home/u/.config";
    d.configDirs = {"/etc/xdg"};
    d.dataHome = "/home/u/.local/share";
    d.dataDirs = {"/usr/local/share", "/usr/share"};
    return d;
}

TEST(XdgDirs, DefaultsForUnsetEmptyAndRelativeVariables) {
    // XDG_CONFIG_HOME is empty and XDG_DATA_HOME is relative, so both fall back to defaults under
    // HOME. XDG_CONFIG_DIRS is unset, giving /etc/xdg. In XDG_DATA_DIRS the relative and empty
    // items are dropped. "ubuntu:GNOME" is split on ':' and lowercased.
    const std::map<std::string, std::string> env{{"HOME", "/home/u"},
                                                 {"XDG_CONFIG_HOME", ""},
                                                 {"XDG_DATA_HOME", "relative/data"},
                                                 {"XDG_DATA_DIRS", "/opt/share:rel::/usr/share"},
                                                 {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}};
    const XdgDirs d = XdgDirs::FromEnvironment([&](const char* name) -> std::optional<std::string> {
        // An absent variable gives nullopt, which is distinct from one that is present but empty.
        auto it = env.find(name);
        return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
    EXPECT_EQ(d.configHome, "/home/u/.config");
    EXPECT_THAT(d.configDirs, ElementsAre("/etc/xdg"));
    EXPECT_EQ(d.dataHome, "/home/u/.local/share");
    EXPECT_THAT(d.dataDirs, ElementsAre("/opt/share", "/usr/share"));
    EXPECT_THAT(d.desktops, ElementsAre("ubuntu", "gnome"));
}

TEST(XdgClasses, MimeAppsListsInTheDesktopsLookupOrder) {
    XdgDirs d = Dirs();
    d.dataDirs = {"/usr/share"};
    d.desktops = {"gnome"};
    // The search goes config home, then config dirs, then the data home's applications folder,
    // then each data dir's applications folder. In each location the desktop-specific list comes
    // before the plain mimeapps.list.
    EXPECT_THAT(XdgClasses::MimeAppsListPaths(d),
                ElementsAre("/home/u/.config/gnome-mimeapps.list", "/home/u/.config/mimeapps.list",
                            "/etc/xdg/gnome-mimeapps.list", "/etc/xdg/mimeapps.list",
                            "/home/u/.local/share/applications/gnome-mimeapps.list",
                            "/home/u/.local/share/applications/mimeapps.list",
                            "/usr/share/applications/gnome-mimeapps.list",
                            "/usr/share/applications/mimeapps.list"));
}

struct DefaultsCase {
    const char* name;
    std::string list;
    std::vector<std::string> ids;
};

class DefaultApplications : public ::testing::TestWithParam<DefaultsCase> {};

TEST_P(DefaultApplications, ReadsTheDefaultsGroupOnly) {
    // Returns the ids for the given type from the [Default Applications] group only, in the order
    // they appear in the file.
    EXPECT_EQ(XdgClasses::DefaultApplications(GetParam().list, "text/html"), GetParam().ids);
}

// CRLF line ends and spaces around '=' and the items are trimmed, and empty items are dropped.
// Keys in other groups, commented lines and the longer key "text/htmlx" do not match. Empty text
// gives no ids.
INSTANTIATE_TEST_SUITE_P(
    XdgClasses, DefaultApplications,
    ::testing::Values(
        DefaultsCase{
            "One", "[Default Applications]\ntext/html=firefox.desktop\n", {"firefox.desktop"}},
        DefaultsCase{"ListWithSpacesAndEmptyItems",
                     "[Default Applications]\r\ntext/html = a.desktop; ;b.desktop;\r\n",
                     {"a.desktop", "b.desktop"}},
        DefaultsCase{"OtherGroupIgnored",
                     "[Added Associations]\ntext/html=a.desktop\n[Default Applications]\n"
                     "text/plain=b.desktop\n",
                     {}},
        DefaultsCase{"CommentsAndOtherTypes",
                     "# text/html=x.desktop\n[Default Applications]\n# text/html=y.desktop\n"
                     "text/htmlx=z.desktop\ntext/html=c.desktop\n",
                     {"c.desktop"}},
        DefaultsCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExecCase {
    const char* name;
    std::string entry;
    std::optional<std::string> exec;
};

class DesktopEntryExec : public ::testing::TestWithParam<ExecCase> {};

TEST_P(DesktopEntryExec, TakesTheMainGroupsExecWithStringEscapesUndone) {
    EXPECT_EQ(XdgClasses::DesktopEntryExec(GetParam().entry), GetParam().exec);
}

INSTANTIATE_TEST_SUITE_P(
    XdgClasses, DesktopEntryExec,
    ::testing::Values(
        ExecCase{"Plain", "[Desktop Entry]\nName=B\nExec=browser %u\n", "browser %u"},
        ExecCase{"ActionsExecIgnored",
                 "[Desktop Action new]\nExec=browser --new %u\n[Desktop Entry]\nExec=browser %u\n",
                 "browser %u"},
        ExecCase{"LocalisedKeyIsAnotherKey", "[Desktop Entry]\nExec[de]=x\nExec=browser %u\n",
                 "browser %u"},
        ExecCase{"StringEscapes", R"([Desktop Entry]
Exec="/opt/a\sb/c\\\\d" %u)",
                 R"("/opt/a b/c\\d" %u)"},
        ExecCase{"NoExec", "[Desktop Entry]\nName=B\n", std::nullopt},
        ExecCase{"EmptyExec", "[Desktop Entry]\nExec=\n", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The registry lookups against a set of files held in memory.
class ClassRegistry : public ::testing::Test {
protected:
    XdgClassRegistry Registry() {
        // Each call builds a new registry over the current files, so each Read sees any files
        // added earlier in the test.
        return XdgClassRegistry(
            dirs, [this](const std::string& path) -> std::optional<std::string> {
                auto it = files.find(path);
                return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
            });
    }
    std::optional<std::string> Read(const std::string& key) {
        // Pre-filling value lets a failed read be checked for leaving it alone. Any non-zero error
        // must be kErrorFileNotFound and is returned as nullopt.
        std::string value = "untouched";
        const long error = Registry().ReadClassDefault(key, value);
        if (error != 0) {
            EXPECT_EQ(error, XdgClassRegistry::kErrorFileNotFound);
            EXPECT_EQ(value, "untouched");
            return std::nullopt;
        }
        return value;
    }
    void Install(const std::string& folder, const std::string& id, const std::string& exec) {
        // Writes a desktop entry with only an Exec line at <folder>/applications/<id>.
        files[folder + "/applications/" + id] = "[Desktop Entry]\nExec=" + exec + "\n";
    }

    XdgDirs dirs = Dirs();
    std::map<std::string, std::string> files;
};

TEST_F(ClassRegistry, WebPagesOpenWithTheInstalledDefaultAndItsCommand) {
    files["/home/u/.config/mimeapps.list"] = "[Default Applications]\ntext/html=firefox.desktop\n";
    Install("/usr/share", "firefox.desktop", "firefox %u");
    // ".htm" gives the default desktop id for web pages. "<id>\shell\open\command" gives that
    // entry's Exec with %u turned into %1.
    EXPECT_EQ(Read(".htm"), "firefox.desktop");
    EXPECT_EQ(Read("firefox.desktop\\shell\\open\\command"), "firefox %1");
}

// Neither config location has a list here, so the data home's list is read before /usr/share's,
// and b.desktop wins.
TEST_F(ClassRegistry, TheUsersChoiceBeatsTheSystems) {
    files["/usr/share/applications/mimeapps.list"] =
        "[Default Applications]\ntext/html=a.desktop\n";
    files["/home/u/.local/share/applications/mimeapps.list"] =
        "[Default Applications]\ntext/html=b.desktop\n";
    Install("/usr/share", "a.desktop", "a %u");
    Install("/home/u/.local/share", "b.desktop", "b %u");
    EXPECT_EQ(Read(".htm"), "b.desktop");
}

// Ids whose entries are not installed are skipped, even across lists. Both ids in the user list
// are skipped, gone.desktop is skipped again in /etc/xdg, and then c.desktop is found under
// /usr/local/share.
TEST_F(ClassRegistry, AnEntryThatIsNotInstalledGivesWayToTheNextChoice) {
    files["/home/u/.config/mimeapps.list"] =
        "[Default Applications]\ntext/html=gone.desktop;also-gone.desktop\n";
    files["/etc/xdg/mimeapps.list"] = "[Default Applications]\ntext/html=gone.desktop;c.desktop\n";
    Install("/usr/local/share", "c.desktop", "c %u");
    EXPECT_EQ(Read(".htm"), "c.desktop");
}

TEST_F(ClassRegistry, TheUsersEntryHidesTheSystemsOfTheSameName) {
    // The same id exists in the data home and in /usr/share. The data home's entry is the one
    // read.
    Install("/home/u/.local/share", "b.desktop", "mine %u");
    Install("/usr/share", "b.desktop", "theirs %u");
    EXPECT_EQ(Read("b.desktop\\shell\\open\\command"), "mine %1");
}

TEST_F(ClassRegistry, MissingPiecesAreNotFound) {
    EXPECT_EQ(Read(".htm"), std::nullopt); // no mimeapps.list at all
    files["/home/u/.config/mimeapps.list"] = "[Default Applications]\ntext/html=x.desktop\n";
    EXPECT_EQ(Read(".htm"), std::nullopt); // listed, not installed
    // An entry without Exec still counts as installed for ".htm", but it gives no command. An
    // unknown id, another extension and a bare id without the command suffix are all not found.
    files["/usr/share/applications/x.desktop"] = "[Desktop Entry]\nName=X\n";
    EXPECT_EQ(Read(".htm"), "x.desktop");
    EXPECT_EQ(Read("x.desktop\\shell\\open\\command"), std::nullopt); // no Exec
    EXPECT_EQ(Read("other.desktop\\shell\\open\\command"), std::nullopt);
    EXPECT_EQ(Read(".pdf"), std::nullopt);
    EXPECT_EQ(Read("x.desktop"), std::nullopt);
}

} // namespace
