/*
 * Works out the XDG per-user folders from the environment. Resolve holds the rule that the three
 * *Home functions share: an absolute variable wins; otherwise the folder is placed under the home
 * folder.
 */
#include "platform/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string FromEnv(const char* name, const char* underHome) {
    return UserFolders::Resolve(Env(name), UserFolders::Home(), underHome);
}

} // namespace

namespace UserFolders {

std::string Resolve(const std::string& value, const std::string& home,
                    const std::string& underHome) {
    // Resolve("rel", "/home/u", ".config") gives "/home/u/.config"; with home "/home/u/" the slash
    // is not doubled.
    if (value.starts_with('/'))
        return value;
    if (home.empty())
        return {};
    return (home.ends_with('/') ? home : home + "/") + underHome;
}

std::string Home() {
    std::string home = Env("HOME");
    // Falls back when HOME is unset or empty; if getpwuid finds no entry, the result stays empty.
    if (home.empty())
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    return home;
}

std::string ConfigHome() {
    return FromEnv("XDG_CONFIG_HOME", ".config");
}

std::string DataHome() {
    return FromEnv("XDG_DATA_HOME", ".local/share");
}

std::string StateHome() {
    return FromEnv("XDG_STATE_HOME", ".local/state");
}

std::string RuntimeDir() {
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    if (runtime.starts_with('/'))
        return runtime;
    const std::string temp = Env("TMPDIR");
    // A relative TMPDIR is ignored, just like a relative XDG_RUNTIME_DIR.
    return temp.starts_with('/') ? temp : "/tmp";
}

} // namespace UserFolders
