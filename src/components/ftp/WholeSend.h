#pragma once

#include "components/ftp/FtpCommands.h"
#include "components/ftp/ServerHabits.h"

#include <cstdint>
#include <string>

// Lands a send whole, so that a viewer of the page never sees half an image
// nor an old one reported as new, on every kind of server that takes a
// plain upload:
// - first choice: upload under a name of this send's own, then rename it
//   into place; a server that will not rename onto an existing file gets the
//   old file moved aside for the one rename (and deleted after);
// - a server that refuses the temporary name, or renaming, gets the file
//   under its final name, checked afterwards (SIZE, and MDTM where offered),
//   since some servers store a colliding upload under another name and
//   still answer 226; where it does not overwrite but deletes, the old file
//   goes just before the upload.
// What the server allows is kept in its ServerHabits. No temporary or
// moved-aside file is left behind; when the server refuses to remove one,
// the send says so: it raises when the file did not land, and it keeps a
// warning when it did (warning()).
class WholeSend {
public:
    explicit WholeSend(IFtpCommands& ftp)
        : m_ftp(ftp) {}

    // The server's habits, for the connection that follows.
    void UseHabits(std::shared_ptr<ServerHabits> habits) { m_habits = std::move(habits); }
    const ServerHabits& habits() const { return *m_habits; }

    // Raises FtpError when the file did not land, with a text that names the
    // cause ("the server refuses to replace 42.jpg"). The previous remote
    // file is then still in place, unless the server could not replace it
    // but deleted it.
    void Send(const std::string& localPath, const std::string& remote, const FtpProgress& progress);
    // After a Send that returned: what the user should know although the
    // file landed ("42.jpg is sent, but the server refuses to remove the
    // temporary file 42.part-1a2b3c4d.jpg"); empty when nothing.
    const std::string& warning() const { return m_warning; }

    // "42.jpg" becomes "42.part-1a2b3c4d.jpg": unique to one send, so no
    // leftover of another run or client collides with it, and it keeps the
    // extension, which servers that filter uploads by extension look at.
    static std::string TempName(const std::string& remote, uint32_t token);
    static std::string AsideName(const std::string& remote, uint32_t token);

private:
    bool SendThroughTemporaryName(const std::string& localPath, const std::string& remote,
                                  const FtpProgress& progress);
    bool MoveOldAsideAndRename(const std::string& temp, const std::string& remote, uint32_t token);
    void SendDirect(const std::string& localPath, const std::string& remote,
                    const FtpProgress& progress);
    // Whether the server removed the file.
    bool Remove(const std::string& name);
    void TryRemove(const std::string& name) noexcept;

    IFtpCommands& m_ftp;
    std::shared_ptr<ServerHabits> m_habits = std::make_shared<ServerHabits>();
    std::string m_stray; // a file of this send that the server would not remove
    std::string m_warning;
    bool m_temporaryNameRefused = false;
};
