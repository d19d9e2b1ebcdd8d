#include "launcher/WorkFolder.h"

#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/FileNames.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsLayouts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WorkFolder {

namespace {

constexpr const char* kFolderName = "corvalen-controller";

std::string Joined(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

[[noreturn]] void Fail(const std::string& what, int err) {
    throw LaunchError(what + ": " + std::strerror(err));
}

void MakeOne(const std::string& path, const std::string& folder) {
    const std::string what = "Cannot make the work folder " + folder;
    // A parent that fails is named, since the cause lies there.
    const std::string where = path == folder ? what : what + ": " + path;
    if (::mkdir(path.c_str(), 0700) == 0) {
        // The umask may have taken the owner's own rights away.
        if (::chmod(path.c_str(), 0700) != 0)
            Fail(where, errno);
        return;
    }
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return;
        throw LaunchError(what + ": " + path + " exists and is not a folder");
    }
    Fail(where, err);
}

// Gives the finished file its name unless that name is taken; returns
// whether it did. Falls back to a hard link where the file system cannot
// rename without replacing.
bool NameWithoutReplacing(const std::string& temp, const std::string& target) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        if (::link(temp.c_str(), target.c_str()) == 0) {
            ::unlink(temp.c_str());
            return true;
        }
        err = errno;
    }
    ::unlink(temp.c_str());
    if (err == EEXIST)
        return false;
    Fail("Cannot write the first settings file " + target, err);
}

// The path as one word of a shell command, whatever it holds.
std::string ShellQuoted(const std::string& path) {
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string UserName() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return pw->pw_name;
    return std::to_string(::geteuid());
}

// Another user who can change the folder could replace the settings (and
// with them the account the pictures go to) or the picture before it is
// sent: the program does not start in it.
void CheckPrivate(const std::string& folder, const struct stat& st) {
    const auto refuse = [&](const std::string& fault, const std::string& mend) {
        throw LaunchError("The work folder " + folder + " " + fault +
                          ", so the program does not start in it. To mend it, run: " + mend + " " +
                          ShellQuoted(folder));
    };
    if (st.st_uid != ::geteuid())
        refuse("belongs to another user", "sudo chown -R " + UserName() + ":");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        refuse("can be changed by other users", "chmod 700");
}

} // namespace

std::string PathFor(const std::string& xdgDataHome, const std::string& home) {
    if (xdgDataHome.starts_with('/'))
        return Joined(xdgDataHome, kFolderName);
    if (home.empty())
        throw LaunchError("Cannot find your home folder for the work folder: HOME is not set");
    return Joined(Joined(home, ".local/share"), kFolderName);
}

void MakePrivate(const std::string& folder) {
    if (folder.empty())
        throw LaunchError("Cannot make the work folder: it has no name");
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        CheckPrivate(folder, st);
        return;
    }
    // Each folder on the way down, so that missing parents are private too.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        if (folder[slash - 1] != '/')
            MakeOne(folder.substr(0, slash), folder);
    }
    if (!folder.ends_with('/'))
        MakeOne(folder, folder);
}

std::string FirstSettings() {
    SettingsRecord record;
    record.accountId = "Unregistered";
    record.refreshRate = "5";
    return MainLayout(record, 0);
}

bool WriteFirstSettings(const std::string& folder) {
    const std::string target = SettingsFile::PathIn(folder);
    struct stat st {};
    // Any spelling counts, and so does a link, even one that leads nowhere.
    if (::lstat(ResolveNameCase(target).c_str(), &st) == 0)
        return false;
    if (errno != ENOENT)
        Fail("Cannot look for the settings file " + target, errno);

    const std::string what = "Cannot write the first settings file " + target;
    std::string temp;
    int fd = -1;
    try {
        fd = AtomicFile::CreateBeside(target, SettingsFile::kFileName, temp);
    } catch (const FileError& e) {
        Fail(what, e.osError() != 0 ? e.osError() : EIO);
    }
    const std::string bytes = FirstSettings();
    int err = 0;
    for (size_t done = 0; done < bytes.size() && err == 0;) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n == 0 || errno != EINTR)
            err = n == 0 ? EIO : errno;
    }
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        Fail(what, err);
    }
    if (!NameWithoutReplacing(temp, target))
        return false;
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace WorkFolder
