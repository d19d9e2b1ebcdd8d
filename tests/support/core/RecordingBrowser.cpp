/*
 * Builds a throwaway desktop in a temporary folder: a shell script that records the arguments of
 * each run, a desktop entry that runs it, and a mimeapps.list that makes that entry the default
 * for web pages. It then points the XDG variables and BROWSER there and unsets the desktop-session
 * variables, each through Set, which keeps a variable's first value so the destructor can put it
 * back. Runs waits, polling LaunchesRunning's scan of /proc, until nothing started on this desktop
 * still runs, then reads the run files in name order.
 */
#include "RecordingBrowser.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace {

// Truncates any existing file; the permissions are set only after the text is written and closed.
void WriteText(const QString& path, const std::string& text, bool executable = false) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(text.data(), static_cast<qint64>(text.size()));
    f.close();
    if (executable)
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                         QFile::ExeGroup);
}

// The variables through which xdg-open would find a real desktop session.
const char* const kDesktopVariables[] = {
    "DISPLAY",
    "WAYLAND_DISPLAY",
    "XDG_CURRENT_DESKTOP",
    "DESKTOP_SESSION",
    "KDE_FULL_SESSION",
    "KDE_SESSION_VERSION",
    "GNOME_DESKTOP_SESSION_ID",
    "MATE_DESKTOP_SESSION_ID",
    "DBUS_SESSION_BUS_ADDRESS",
};

} // namespace

RecordingBrowser::RecordingBrowser() {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    QDir root(m_dir.path());
    // config-dirs and data-dirs stay empty, so the folders searched for system-wide entries and
    // defaults hold nothing. The script names each run file by start time in nanoseconds, then its
    // PID, so sorting by name in Runs gives oldest first.
    for (const char* sub : {"config", "config-dirs", "data/applications", "data-dirs", "runs"})
        root.mkpath(sub);

    // Each run goes to a file of its own, its arguments NUL-separated, moved
    // into place whole.
    WriteText(root.filePath("browser"),
              "#!/bin/sh\n"
              "f=\"" +
                  folder() +
                  "/runs/$(date +%s%N).$$\"\n"
                  "printf '%s\\0' \"$@\" > \"$f.part\"\n"
                  "mv \"$f.part\" \"$f\"\n",
              true);
    // Exec quotes the script's path and hands on the URL through %u, so the fallback launch runs
    // the same recorder as BROWSER.
    WriteText(root.filePath("data/applications/recording-browser.desktop"),
              "[Desktop Entry]\nType=Application\nName=Recording browser\n"
              "Exec=\"" +
                  script() + "\" %u\n");
    // Written in the folder that becomes XDG_CONFIG_HOME; RemoveDefault deletes this one file.
    WriteText(root.filePath("config/mimeapps.list"),
              "[Default Applications]\n"
              "text/html=recording-browser.desktop;\n"
              "x-scheme-handler/http=recording-browser.desktop;\n"
              "x-scheme-handler/https=recording-browser.desktop;\n");

    // Unsetting goes through Set too, so a variable the test's environment had is restored by the
    // destructor.
    for (const char* name : kDesktopVariables)
        Set(name, std::nullopt);
    Set("XDG_CONFIG_HOME", root.filePath("config").toStdString());
    Set("XDG_CONFIG_DIRS", root.filePath("config-dirs").toStdString());
    Set("XDG_DATA_HOME", root.filePath("data").toStdString());
    Set("XDG_DATA_DIRS", root.filePath("data-dirs").toStdString());
    Set("BROWSER", script());
}

// Restores each variable Set touched, unsetting those that were absent; since m_saved keeps only
// the value before the first Set, a later BreakXdgOpen does not hide the original BROWSER.
RecordingBrowser::~RecordingBrowser() {
    for (const auto& [name, value] : m_saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

void RecordingBrowser::Set(const char* name, const std::optional<std::string>& value) {
    // Only the first change of a name records its old value; a variable that was unset is recorded
    // as nullopt.
    if (!m_saved.contains(name)) {
        const char* old = std::getenv(name);
        m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

std::string RecordingBrowser::script() const {
    return QDir(m_dir.path()).filePath("browser").toStdString();
}

void RecordingBrowser::BreakXdgOpen() {
    // Goes through Set, so the destructor restores BROWSER as it was before this object, not the
    // script's path.
    Set("BROWSER", "false");
}

void RecordingBrowser::RemoveDefault() {
    QFile::remove(QDir(m_dir.path()).filePath("config/mimeapps.list"));
}

// First pass: for every other process, parent and group from its stat, and whether its environment
// carries this desktop's XDG_CONFIG_HOME; zombies and this process's own group are left out.
// Second pass: true when any process is marked, or its chain of parents reaches this process.
bool RecordingBrowser::LaunchesRunning() const {
    // The program starts each launch in a process group of its own, below
    // this process; what runs on after its starter has gone still carries
    // this desktop in its environment. (A program that has just been started
    // may show no environment yet, and one that has lost its parent no
    // parent of ours: either sign will do.) This process's own group, the
    // test's FTP server among it, launches nothing.
    struct Process {
        int parent = 0;
        bool launch = false;
    };
    std::map<int, Process> processes;
    // Compared with whole environment entries after splitting on NUL, so a longer path sharing
    // this prefix does not match.
    const QByteArray mark =
        "XDG_CONFIG_HOME=" + QDir(m_dir.path()).filePath("config").toLocal8Bit();
    const int self = ::getpid(), ownGroup = ::getpgrp();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        QFile stat("/proc/" + entry + "/stat");
        if (!isPid || pid == self || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The name in parentheses may hold spaces or ')', so the fields are taken after the last
        // ')', skipping ") ". For "123 (sh) S 100 123 …" the fields start S, 100, 123.
        const qsizetype close = line.lastIndexOf(')');
        // After the name: state, parent, process group.
        const QList<QByteArray> fields =
            close < 0 ? QList<QByteArray>{} : line.mid(close + 2).split(' ');
        if (fields.size() < 3 || fields[0] == "Z" || fields[2].toInt() == ownGroup)
            continue;
        QFile environ("/proc/" + entry + "/environ");
        // An environment that cannot be read counts as unmarked; the parent is still kept for the
        // walk below.
        processes[pid] = {fields[1].toInt(), environ.open(QIODevice::ReadOnly) &&
                                                 environ.readAll().split('\0').contains(mark)};
    }
    for (const auto& [pid, process] : processes) {
        if (process.launch)
            return true;
        // The walk stops at PID 1 or 0, at a parent that is not in the map (gone, a zombie, or in
        // this process's group), or after 64 steps, which bounds any loop in stale data.
        for (int up = process.parent, steps = 0; up > 1 && steps < 64; ++steps) {
            if (up == self)
                return true;
            const auto it = processes.find(up);
            if (it == processes.end())
                break;
            up = it->second.parent;
        }
    }
    return false;
}

std::vector<std::vector<std::string>> RecordingBrowser::Runs() const {
    // Polls every 20 ms for up to a minute; after that it reads whatever runs are there.
    QDeadlineTimer deadline(60000);
    while (LaunchesRunning() && !deadline.hasExpired())
        QThread::msleep(20);
    std::vector<std::vector<std::string>> result;
    const QDir runs(QDir(m_dir.path()).filePath("runs"));
    for (const QString& name : runs.entryList({"*"}, QDir::Files, QDir::Name)) {
        QFile f(runs.filePath(name));
        // A ".part" file is a run still being written; it is left for a later call.
        if (name.endsWith(".part") || !f.open(QIODevice::ReadOnly))
            continue;
        std::vector<std::string> args;
        for (const QByteArray& arg : f.readAll().split('\0'))
            args.push_back(arg.toStdString());
        if (!args.empty())
            args.pop_back(); // after the last NUL
        result.push_back(std::move(args));
    }
    return result;
}
