#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// What a failed FTP operation tells its caller. what() is fit for the user:
// it names the file and, where known, the cause.
class FtpError : public std::runtime_error {
public:
    FtpError(const std::string& what, int curlCode, long replyCode, bool timedOut)
        : std::runtime_error(what)
        , m_curlCode(curlCode)
        , m_replyCode(replyCode)
        , m_timedOut(timedOut) {}
    int curlCode() const { return m_curlCode; }
    long replyCode() const { return m_replyCode; }
    bool timedOut() const { return m_timedOut; }
    // The server said no (a 5xx reply) and the connection is still good.
    bool refused() const { return m_replyCode >= 500 && m_replyCode < 600; }

private:
    int m_curlCode;
    long m_replyCode;
    bool m_timedOut;
};

// The last line of a server's reply to one command ("213 1234"): its code
// and the text after it.
struct FtpReply {
    long code = 0; // 0: no reply came
    std::string text;

    bool positive() const { return code >= 200 && code < 400; }
};

// Bytes that have reached the other side, and bytes expected (0 when not
// known), of the running transfer.
using FtpProgress = std::function<void(int64_t done, int64_t total)>;

// The FTP operations that a send is made of, so that the way a send lands
// can be decided without a server.
class IFtpCommands {
public:
    virtual ~IFtpCommands() = default;
    // Raises FtpError when the file does not arrive whole; refused() when
    // the server would not take it under that name.
    virtual void Store(const std::string& remote, const std::string& localPath,
                       const FtpProgress& progress) = 0;
    // Sends the commands in one go, each answered before the next; one reply
    // for each. Raises FtpError only when the connection fails, not when the
    // server says no.
    virtual std::vector<FtpReply> Commands(const std::vector<std::string>& commands) = 0;

    FtpReply Command(const std::string& command) { return Commands({command}).back(); }
};
