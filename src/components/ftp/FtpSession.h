#pragma once

#include "components/ftp/FtpCommands.h"
#include "components/ftp/FtpTranscript.h"
#include "components/ftp/ReplyWatchdog.h"
#include "components/ftp/UploadMeter.h"

#include <atomic>
#include <mutex>
#include <string>

typedef void CURL;
typedef void CURLM;

struct FtpEndpoint {
    std::string host;
    int port = 21;
    bool passive = true;
    int timeoutSeconds = 60;
};

// One FTP control connection on libcurl, logged in anonymously and kept
// between operations. Every operation blocks its thread. No wait lasts
// longer than the endpoint's timeout: the connect, each reply, and each
// stretch of a transfer in which no byte reaches the other side (see
// ReplyWatchdog). No operation lasts longer than kTotalTimeouts timeouts in
// all. One thread at a time; Abort from any thread.
//
// Each operation is driven by our own multi-handle loop, so that the watchdog
// and Abort are looked at between libcurl's steps. The kept connection lives
// in the multi handle's cache between operations.
class FtpSession : public IFtpCommands {
public:
    FtpSession();
    ~FtpSession() override;
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // Drops any earlier connection, connects and logs in.
    void Connect(const FtpEndpoint& endpoint);
    // True while the control connection is open and the server has not
    // closed it or spoken out of turn. Does not block.
    bool IsConnected() const;
    // Says QUIT and closes, waiting one timeout at most. Never raises.
    void Quit();
    // Closes without a word: nothing can keep the caller waiting.
    void Drop();
    // Local address of the control connection; empty when not connected.
    const std::string& localAddress() const { return m_localAddress; }
    bool hasEndpoint() const { return !m_endpoint.host.empty(); }
    const FtpEndpoint& endpoint() const { return m_endpoint; }

    // Fetches into a file beside `localPath` (beside the file a link points
    // to) and renames it into place, so a failed fetch leaves the previous
    // local file as it was.
    void Fetch(const std::string& remote, const std::string& localPath,
               const FtpProgress& progress);
    void Store(const std::string& remote, const std::string& localPath,
               const FtpProgress& progress) override;
    std::vector<FtpReply> Commands(const std::vector<std::string>& commands) override;

    // The running upload, for any thread.
    const UploadMeter& upload() const { return m_upload; }
    // What was said on the control connection, for any thread.
    FtpTranscript& transcript() { return m_transcript; }

    // The total deadline of one operation, in timeouts: ten minutes with the
    // program's 60 s. A picture of a few MB still goes over a slow upload
    // link (5 KB/s), a fetch of the 1 MiB the readers take over 2 KB/s, and a
    // server that trickles cannot keep a pass for longer.
    static constexpr int kTotalTimeouts = 10;
    // The most that a fetch brings: the program fetches only files that its
    // readers then read whole (the server parameter file, identity files),
    // and they take no more (TextFile::kMaxFileBytes). A larger file, or one
    // that never ends, fails the fetch, with no more than this on the disk.
    static const int64_t kMaxFetchBytes;

    // Makes the running operation give up at once (it raises, and the
    // connection is dropped). Sticky until the next Connect.
    void Abort();

private:
    struct Outcome {
        int code = 0;
        long reply = 0;
        bool timedOut = false;
        bool overTotal = false; // timed out on the total deadline
    };

    void Prepare(const std::string& path);
    // Closes the connection but keeps the endpoint: the next operation
    // connects anew.
    void CloseConnection();
    Outcome Run(const FtpProgress& progress);
    void RaiseIfFailed(const Outcome& outcome, const std::string& what) const;
    void RequireEndpoint() const;
    std::string Url(const std::string& path) const;
    int64_t BytesArrived(int64_t dlnow, int64_t ulnow);
    static int OnProgress(void* self, int64_t dltotal, int64_t dlnow, int64_t ultotal,
                          int64_t ulnow);
    static size_t OnReplyLine(char* data, size_t size, size_t count, void* self);
    static int OnSocket(void* self, int fd, int purpose);
    static int OnCloseSocket(void* self, int fd);

    CURL* m_easy = nullptr;
    CURLM* m_multi = nullptr;
    std::mutex m_multiMutex; // Abort wakes the multi handle from another thread
    FtpEndpoint m_endpoint;
    int m_socket = -1;
    std::string m_localAddress;
    char m_errorText[256] = {};
    std::atomic<bool> m_abort{false};

    // State of the running operation, touched only by its thread.
    ReplyWatchdog m_watchdog{std::chrono::seconds(60), std::chrono::seconds(600)};
    const FtpProgress* m_progress = nullptr;
    int64_t m_arrived = 0;
    std::vector<FtpReply> m_replies;
    UploadMeter m_upload;
    FtpTranscript m_transcript;
};
