#pragma once

#include "components/ClassIds.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The file transfer component's custom interface for the pass log: what was
// said on the control connection since the host last asked.
class IFtpTranscript {
public:
    static const Guid& Iid() { return InterfaceIds::FtpTranscript; }
    // The commands ("> STOR 42.jpg") and replies ("< 226 Transfer complete.")
    // since the last call, oldest first; the password is never among them.
    virtual std::vector<std::string> TakeTranscript() = 0;

protected:
    ~IFtpTranscript() = default;
};

// Keeps the last lines said on an FTP control connection, for any thread.
// The argument of PASS and ACCT is replaced by "****" before it is kept,
// and control characters by "?", so that nothing secret is ever held and
// every line stays one line.
class FtpTranscript {
public:
    enum class Direction { Sent, Received };

    // `text` may hold several lines (a command and its line break).
    void Add(Direction direction, std::string_view text);
    std::vector<std::string> Take();

    static constexpr size_t kMaxLines = 200;
    static constexpr size_t kMaxLineBytes = 512;

private:
    std::mutex m_mutex;
    std::deque<std::string> m_lines;
};
