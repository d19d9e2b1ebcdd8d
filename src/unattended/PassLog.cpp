/*
 * Formats one line for each pass and appends it to a per-folder log file, rotating the file at a
 * size limit. Format puts together the start time, the outcome, the duration and bytes, and the
 * problems, then adds the FTP transcript only after a failed pass; every text from a server or an
 * error goes through Clean first. FileNameFor derives the file's name from the work folder. Append
 * makes the folder, rotates, opens and writes, and returns each failure as text through Failure
 * rather than throwing.
 */
#include "unattended/PassLog.h"

#include "capture/PassReport.h"
#include "platform/AtomicFile.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxNameLength = 40;

// When the time cannot be converted, or does not fit the buffer, the raw count of seconds is
// written instead.
std::string IsoLocalTime(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    char buffer[40];
    if (!localtime_r(&t, &local) ||
        std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S%z", &local) == 0)
        return std::to_string(seconds);
    return buffer;
}

// One line, whatever a server or an error put into the text, and no secret.
std::string Clean(std::string text, const std::vector<std::string>& secrets) {
    for (const std::string& secret : secrets) {
        // An empty secret is skipped; it would match at every position and fill the text with
        // stars.
        if (secret.empty())
            continue;
        // The search resumes after the inserted "****"; with secret "ab", "xabab" becomes
        // "x********".
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 4))
            text.replace(at, secret.size(), "****");
    }
    // Control characters turn into blanks, so a multi-line reply stays on the one line of its
    // pass.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return text;
}

const char* Outcome(const PassReport& pass) {
    if (pass.AllSucceeded())
        return "ok";
    return pass.PicturePublished() ? "partial" : "failed";
}

std::string Problems(const PassReport& pass, const std::vector<std::string>& secrets) {
    std::string text;
    for (const PassReport::Problem& problem : pass.Problems()) {
        // The first entry is led by a blank and each later one by "; "; a problem without a step
        // is named "stopped".
        text += text.empty() ? " " : "; ";
        text += problem.step ? PassReport::StepName(*problem.step) : "stopped";
        if (!problem.cause.empty())
            text += ": " + Clean(problem.cause, secrets);
    }
    for (const std::string& warning : pass.Warnings())
        text += (text.empty() ? " warning: " : "; warning: ") + Clean(warning, secrets);
    return text;
}

std::optional<std::string> Failure(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

} // namespace

std::string PassLog::Format(const PassReport& pass, int64_t durationMs,
                            const std::vector<std::string>& transcript,
                            const std::vector<std::string>& secrets) {
    char numbers[64];
    // A negative duration counts as zero; 1204 ms is written as " 1.204s".
    std::snprintf(numbers, sizeof numbers, " %" PRId64 ".%03" PRId64 "s %" PRId64 "B",
                  std::max<int64_t>(durationMs, 0) / 1000, std::max<int64_t>(durationMs, 0) % 1000,
                  pass.BytesSent());
    std::string text = IsoLocalTime(pass.StartedAt()) + " " + Outcome(pass) + numbers +
                       Problems(pass, secrets) + "\n";
    // The transcript follows only a pass that had a failure.
    if (!pass.AllSucceeded())
        for (const std::string& line : transcript)
            text += "  " + Clean(line, secrets) + "\n";
    return text;
}

std::string PassLog::FolderIn(const std::string& stateHome) {
    return (stateHome.ends_with('/') ? stateHome : stateHome + "/") + "corvalen-controller";
}

std::string PassLog::FileNameFor(const std::string& workFolder, const std::string& defaultFolder) {
    const auto canonical = [](const std::string& path) {
        std::error_code error;
        // weakly_canonical resolves the part of the path that exists; when it fails, the path is
        // only tidied lexically.
        const auto resolved = std::filesystem::weakly_canonical(path, error);
        return error ? std::filesystem::path(path).lexically_normal().string() : resolved.string();
    };
    const std::string folder = canonical(workFolder);
    // Both paths are compared in the same resolved form, so two spellings of the default folder
    // both give "passes.log".
    if (!defaultFolder.empty() && folder == canonical(defaultFolder))
        return "passes.log";
    std::string name = std::filesystem::path(folder).filename().string();
    // Characters other than letters, digits, "-", "_" and "." become "_", so "my cams" gives
    // "my_cams"; the root folder has no last part, which gives "passes-HASH.log".
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            c = '_';
    name = name.substr(0, kMaxNameLength);
    const std::string hash =
        QCryptographicHash::hash(QByteArray::fromStdString(folder), QCryptographicHash::Sha256)
            .toHex()
            .left(8)
            .toStdString();
    return "passes-" + (name.empty() ? std::string() : name + "-") + hash + ".log";
}

std::optional<std::string> PassLog::Append(const PassReport& pass, int64_t durationMs,
                                           const std::vector<std::string>& transcript,
                                           const std::vector<std::string>& secrets) const {
    const std::string text = Format(pass, durationMs, transcript, secrets);
    const std::filesystem::path path(m_path);
    std::error_code error;
    // The folder is made private only when it is newly made; a folder that already existed keeps
    // its permissions.
    if (std::filesystem::create_directories(path.parent_path(), error))
        std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all, error);
    if (error)
        return Failure("Cannot make the folder of the pass log " + path.parent_path().string(),
                       error.value());
    struct stat st {};
    // Only a regular file is rotated, once its size plus the new text would pass kMaxBytes; a
    // 1048500-byte log receiving 100 bytes is renamed to ".1", replacing any older one.
    if (::lstat(m_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size + static_cast<int64_t>(text.size()) > kMaxBytes &&
        std::rename(m_path.c_str(), (m_path + ".1").c_str()) != 0)
        return Failure("Cannot rotate the pass log " + m_path, errno);
    // Only a file of our own: a link, a pipe or a folder under the name is
    // refused rather than followed or waited on.
    const int fd = ::open(
        m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return Failure("Cannot open the pass log " + m_path, errno);
    // O_NONBLOCK keeps the open from hanging on a pipe, and this check then refuses anything that
    // is not a regular file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return "Cannot write the pass log " + m_path + ": it is not a regular file";
    }
    int err = AtomicFile::WriteAll(fd, text);
    // A failure to close counts only when the write itself went well, so the first error is the
    // one reported.
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0)
        return Failure("Cannot write the pass log " + m_path, err);
    return std::nullopt;
}
