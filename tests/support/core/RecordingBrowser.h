#pragma once

#include <QTemporaryDir>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A desktop whose default browser is a small script that records what it is
// asked to open. For the life of the object, the XDG folders (config and
// data, user and system) and BROWSER point into a temporary folder, and the
// variables that would make xdg-open talk to a real desktop are unset; the
// previous environment comes back afterwards.
//
// The script is both BROWSER (what xdg-open runs on a desktop it does not
// know) and the default application for text/html and http(s) in
// mimeapps.list (what the fallback launch runs).
class RecordingBrowser {
public:
    RecordingBrowser();
    ~RecordingBrowser();
    RecordingBrowser(const RecordingBrowser&) = delete;
    RecordingBrowser& operator=(const RecordingBrowser&) = delete;

    std::string script() const;
    std::string folder() const { return m_dir.path().toStdString(); }

    // Makes xdg-open fail ("no method available", exit 3): its BROWSER
    // fails, while the desktop entry still runs the script.
    void BreakXdgOpen();
    // Removes the desktop's default for web pages, so the fallback has none.
    void RemoveDefault();

    // The arguments of each run of the script, oldest first, once every
    // program started on this desktop has ended (xdg-open, the script, or
    // whatever the launch ran), so that a launch still under way is not
    // missed, nor a second one behind the first. Waits up to a minute.
    std::vector<std::vector<std::string>> Runs() const;
    // Whether a program started on this desktop, in a process group of its
    // own as the program starts them, is still running.
    bool LaunchesRunning() const;

private:
    void Set(const char* name, const std::optional<std::string>& value);

    QTemporaryDir m_dir;
    std::map<std::string, std::optional<std::string>> m_saved;
};
