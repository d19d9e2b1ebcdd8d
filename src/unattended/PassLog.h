#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class PassReport;

// The log of every pass: one line a pass, appended to a file of the work
// folder's own in $XDG_STATE_HOME/corvalen-controller/. A line holds the
// time the pass began (local, with its offset from UTC), the outcome, the
// duration and the bytes sent, then the step and cause of each failure and
// any warning of the pass:
//
//   2024-05-01T12:00:00+0200 ok 1.204s 71234B
//   2024-05-01T12:05:00+0200 failed 0.512s 0B connect: cannot connect to ...
//     > USER anonymous
//     < 331 Username ok, send password.
//
// The outcome is "ok" (every transfer worked), "partial" (the picture was
// published, something else failed) or "failed" (the picture was not). After
// a line with a failure come the FTP commands and replies of that pass, each
// indented by two blanks. No password or registration code is written: the
// password of the login is never kept, and any text in `secrets` becomes
// "****". The file is rotated before it would pass kMaxBytes; the one old
// file is kept beside it with ".1" appended.
class PassLog {
public:
    static constexpr int64_t kMaxBytes = 1024 * 1024;

    explicit PassLog(std::string path)
        : m_path(std::move(path)) {}
    const std::string& Path() const { return m_path; }

    // Appends the pass, making the log's folder (private to the user) when
    // need be. Never raises: returns the reason when the line could not be
    // written.
    std::optional<std::string> Append(const PassReport& pass, int64_t durationMs,
                                      const std::vector<std::string>& transcript,
                                      const std::vector<std::string>& secrets) const;

    // The text Append writes for a pass.
    static std::string Format(const PassReport& pass, int64_t durationMs,
                              const std::vector<std::string>& transcript,
                              const std::vector<std::string>& secrets);

    // The folder of the logs under $XDG_STATE_HOME.
    static std::string FolderIn(const std::string& stateHome);
    // The file of a work folder: "passes.log" for the launcher's own folder
    // (`defaultFolder`), "passes-NAME-HASH.log" for any other, NAME being the
    // folder's last part and HASH taken of its whole path.
    static std::string FileNameFor(const std::string& workFolder, const std::string& defaultFolder);

private:
    std::string m_path;
};
