/*
 * Checks that UserFolders uses a variable's value only when it is an absolute path, otherwise home
 * joined with the given relative part, and gives an empty result when home is empty too.
 */
#include "platform/UserFolders.h"

#include <gtest/gtest.h>

namespace {

struct RuleCase {
    const char* value;
    const char* home;
    const char* expected;
};

TEST(UserFolders, AVariableCountsOnlyAsAnAbsolutePath) {
    // A trailing slash on home is not doubled when the relative part is joined.
    const RuleCase cases[] = {
        {"/srv/state", "/home/ann", "/srv/state"},
        {"", "/home/ann", "/home/ann/.local/state"},
        {"relative/state", "/home/ann/", "/home/ann/.local/state"},
        {"", "", ""},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(UserFolders::Resolve(c.value, c.home, ".local/state"), c.expected)
            << "value \"" << c.value << "\", home \"" << c.home << "\"";
}

TEST(UserFolders, TheRuntimeFolderFallsBackToTheTemporaryOne) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, since setenv may change the string getenv returned; restored or removed at
    // the end.
    const std::string keep = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    EXPECT_EQ(UserFolders::RuntimeDir(), "/run/user/1000");
    setenv("XDG_RUNTIME_DIR", "run/user", 1);
    EXPECT_EQ(UserFolders::RuntimeDir().front(), '/');
    if (saved)
        setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
