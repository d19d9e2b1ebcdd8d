#include "components/ftp/WholeSend.h"

#include <cstdio>
#include <mutex>
#include <random>
#include <sys/stat.h>

namespace {

using Known = ServerHabits::Known;

uint32_t NewToken() {
    static std::mutex mutex;
    static std::mt19937 random{std::random_device{}()};
    std::lock_guard lock(mutex);
    return static_cast<uint32_t>(random());
}

std::string WithTag(const std::string& remote, const char* tag, uint32_t token) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", token);
    const auto dot = remote.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return remote + "." + tag + "-" + hex;
    return remote.substr(0, dot) + "." + tag + "-" + hex + remote.substr(dot);
}

FtpError Refusal(const std::string& text, long reply) {
    return FtpError(text, 0, reply, false);
}

int64_t LocalSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

} // namespace

std::string WholeSend::TempName(const std::string& remote, uint32_t token) {
    return WithTag(remote, "part", token);
}

std::string WholeSend::AsideName(const std::string& remote, uint32_t token) {
    return WithTag(remote, "old", token);
}

void WholeSend::Send(const std::string& localPath, const std::string& remote,
                     const FtpProgress& progress) {
    ServerHabits& h = *m_habits;
    m_stray.clear();
    m_warning.clear();
    m_temporaryNameRefused = false;
    if (h.takesTemporaryNames != Known::No && h.renames != Known::No &&
        SendThroughTemporaryName(localPath, remote, progress))
        return;
    try {
        SendDirect(localPath, remote, progress);
    } catch (const FtpError& e) {
        if (m_stray.empty())
            throw;
        throw FtpError(std::string(e.what()) + "; it also refuses to remove " + m_stray,
                       e.curlCode(), e.replyCode(), e.timedOut());
    }
    // Only now is the refusal of the temporary name known to be about the
    // name, not about every upload.
    if (m_temporaryNameRefused)
        h.takesTemporaryNames = Known::No;
    // The file is out: a leftover is worth a warning, not a failed send.
    if (!m_stray.empty())
        m_warning = remote + " is sent, but the server refuses to remove " + m_stray;
}

bool WholeSend::SendThroughTemporaryName(const std::string& localPath, const std::string& remote,
                                         const FtpProgress& progress) {
    ServerHabits& h = *m_habits;
    const uint32_t token = NewToken();
    const std::string temp = TempName(remote, token);
    try {
        m_ftp.Store(temp, localPath, progress);
    } catch (const FtpError& e) {
        if (e.refused()) {
            // Some servers take uploads only under names they like.
            m_temporaryNameRefused = true;
            return false;
        }
        // Even after a stalled or dropped upload the server may still take
        // a DELE (on a new connection); that wait is bounded as well.
        TryRemove(temp);
        throw;
    }
    h.takesTemporaryNames = Known::Yes;
    h.takesUploads = Known::Yes;

    if (h.renamesOver != Known::No) {
        const auto replies = m_ftp.Commands({"RNFR " + temp, "RNTO " + remote});
        if (replies[1].positive()) {
            h.renames = Known::Yes;
            return true;
        }
        // A refused RNFR of the file just stored: no renaming at all.
        if (!replies[0].positive())
            h.renames = Known::No;
    }
    if (h.renames != Known::No && MoveOldAsideAndRename(temp, remote, token))
        return true;
    h.renames = Known::No;
    if (!m_ftp.Command("DELE " + temp).positive()) {
        h.deletes = Known::No;
        m_stray = "the temporary file " + temp;
    }
    return false;
}

// For a server that will not rename onto an existing file: the final name is
// missing only between the two renames.
bool WholeSend::MoveOldAsideAndRename(const std::string& temp, const std::string& remote,
                                      uint32_t token) {
    ServerHabits& h = *m_habits;
    const std::string aside = AsideName(remote, token);
    const auto replies =
        m_ftp.Commands({"RNFR " + remote, "RNTO " + aside, "RNFR " + temp, "RNTO " + remote});
    const bool movedAside = replies[1].positive(), landed = replies[3].positive();
    if (movedAside && landed) {
        h.renames = Known::Yes;
        h.renamesOver = Known::No;
        if (!Remove(aside))
            m_warning = remote + " is sent, but the server refuses to remove the old copy " + aside;
        return true;
    }
    if (movedAside) {
        const auto back = m_ftp.Commands({"RNFR " + aside, "RNTO " + remote});
        if (!back[1].positive())
            throw Refusal("the server moved " + remote + " to " + aside +
                              " and refuses to move it back",
                          back[1].code);
    }
    return false;
}

void WholeSend::SendDirect(const std::string& localPath, const std::string& remote,
                           const FtpProgress& progress) {
    ServerHabits& h = *m_habits;
    if (h.overwrites == Known::Yes) {
        m_ftp.Store(remote, localPath, progress);
        return;
    }
    // Whether the final name exists, and since when, to tell afterwards that
    // the upload replaced it.
    const auto before = m_ftp.Commands({"SIZE " + remote, "MDTM " + remote});
    bool exists = before[0].code == 213 || before[1].code == 213;
    const std::string refusesToReplace = "the server refuses to replace " + remote;
    auto deleteOld = [&] {
        if (h.deletes == Known::No)
            throw Refusal(refusesToReplace, 553);
        const FtpReply reply = m_ftp.Command("DELE " + remote);
        h.deletes = reply.positive() ? Known::Yes : Known::No;
        if (!reply.positive())
            throw Refusal(refusesToReplace, reply.code);
        exists = false;
    };
    if (exists && h.overwrites == Known::No)
        deleteOld();
    try {
        m_ftp.Store(remote, localPath, progress);
    } catch (const FtpError& e) {
        // Only a server known to take uploads refuses this one for the old
        // file in the way; otherwise deleting it could lose the old picture
        // and publish nothing.
        if (!e.refused() || !exists)
            throw;
        if (h.takesUploads != Known::Yes)
            throw Refusal(refusesToReplace, e.replyCode());
        h.overwrites = Known::No;
        deleteOld();
        m_ftp.Store(remote, localPath, progress);
    }
    h.takesUploads = Known::Yes;
    if (!exists)
        return;
    const auto after = m_ftp.Commands({"SIZE " + remote, "MDTM " + remote});
    // A server that kept the old file shows its old size and time; the time
    // tells only when the sizes are equal (to the second, where offered).
    const bool sizeMatches =
        after[0].code == 213 && after[0].text == std::to_string(LocalSize(localPath));
    const bool sizeChanged = before[0].code != 213 || before[0].text != after[0].text;
    const bool timeChanged =
        after[1].code != 213 || before[1].code != 213 || after[1].text != before[1].text;
    if (sizeMatches && (sizeChanged || timeChanged)) {
        h.overwrites = Known::Yes;
        return;
    }
    h.overwrites = Known::No;
    throw Refusal(
        "the server kept the old " + remote + " and stored the new one under another name", 226);
}

bool WholeSend::Remove(const std::string& name) {
    if (m_ftp.Command("DELE " + name).positive())
        return true;
    m_habits->deletes = Known::No;
    return false;
}

void WholeSend::TryRemove(const std::string& name) noexcept {
    try {
        m_ftp.Command("DELE " + name);
    } catch (...) {
        // The send has failed already; its error is the one to report.
    }
}
