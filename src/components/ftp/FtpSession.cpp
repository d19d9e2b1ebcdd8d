#include "components/ftp/FtpSession.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using Clock = ReplyWatchdog::Clock;

// curl_global_init is not thread-safe; run it once, before any handle.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void EnsureCurl() {
    static CurlGlobal global;
}

// A reply that still sits in the socket when nobody asked for one means the
// server is closing (an idle "421"); a readable socket with nothing in it is
// closed. Either way the connection is no longer usable.
bool SocketAlive(int fd) {
    if (fd < 0)
        return false;
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    const int n = ::poll(&p, 1, 0);
    if (n < 0)
        return errno == EINTR;
    return n == 0;
}

// A bounded send buffer keeps libcurl in its own loop, where Abort and the
// watchdog are looked at at once, for most of an upload (see UploadMeter).
// 64 KiB (the kernel doubles the figure) still fills a 20 ms link.
constexpr int kUploadSendBuffer = 32 * 1024;

// libcurl 7.88.1 (checked again: two or three times a pass) returns from a
// step with nothing to wait on: after the reply to EPSV it opens the data
// connection only on the next call. A poll would then idle until its
// timeout, so the step is continued at once, a few times in a row at most,
// and after that polled briefly. (An earlier workaround, polls that start
// short because libcurl would wait on a socket that does not wake it, is no
// longer needed with 7.88.1 and curl_multi_poll.)
constexpr int kMaxKicks = 4;

bool WaitsOnSocket(CURLM* multi) {
    fd_set read, write, except;
    FD_ZERO(&read);
    FD_ZERO(&write);
    FD_ZERO(&except);
    int maxFd = -1;
    return curl_multi_fdset(multi, &read, &write, &except, &maxFd) == CURLM_OK && maxFd >= 0;
}

// Of what libcurl says, only the lines of the control connection are kept.
int OnCurlDebug(CURL* /*handle*/, curl_infotype type, char* data, size_t size, void* session) {
    FtpTranscript& transcript = static_cast<FtpSession*>(session)->transcript();
    if (type == CURLINFO_HEADER_OUT)
        transcript.Add(FtpTranscript::Direction::Sent, std::string_view(data, size));
    else if (type == CURLINFO_HEADER_IN)
        transcript.Add(FtpTranscript::Direction::Received, std::string_view(data, size));
    return 0;
}

} // namespace

FtpSession::FtpSession() {
    EnsureCurl();
    m_easy = curl_easy_init();
    m_multi = curl_multi_init();
    if (!m_easy || !m_multi)
        throw FtpError("libcurl could not be initialised", CURLE_FAILED_INIT, 0, false);
}

FtpSession::~FtpSession() {
    Drop();
    {
        std::lock_guard lock(m_multiMutex);
        curl_multi_cleanup(std::exchange(m_multi, nullptr));
    }
    curl_easy_cleanup(m_easy);
}

void FtpSession::RequireEndpoint() const {
    if (m_endpoint.host.empty())
        throw FtpError("not connected", CURLE_COULDNT_CONNECT, 0, false);
}

std::string FtpSession::Url(const std::string& path) const {
    std::string url = "ftp://";
    const bool v6 = m_endpoint.host.find(':') != std::string::npos;
    url += v6 ? "[" + m_endpoint.host + "]" : m_endpoint.host;
    url += ":" + std::to_string(m_endpoint.port) + "/";
    if (!path.empty()) {
        char* escaped = curl_easy_escape(m_easy, path.data(), static_cast<int>(path.size()));
        if (!escaped)
            throw FtpError("out of memory", CURLE_OUT_OF_MEMORY, 0, false);
        url += escaped;
        curl_free(escaped);
    }
    return url;
}

// Options carry over between operations in libcurl; every operation starts
// from a reset handle (which keeps the cached connection).
void FtpSession::Prepare(const std::string& path) {
    curl_easy_reset(m_easy);
    m_errorText[0] = '\0';
    const long timeout = m_endpoint.timeoutSeconds > 0 ? m_endpoint.timeoutSeconds : 60;
    m_watchdog = ReplyWatchdog(std::chrono::seconds(timeout),
                               std::chrono::seconds(timeout * kTotalTimeouts));
    curl_easy_setopt(m_easy, CURLOPT_URL, Url(path).c_str());
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorText);
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    // libcurl's connect timeout would also bound the whole login, however
    // promptly each reply comes; the watchdog bounds the connect instead.
    // libcurl's own bound on each reply; the watchdog bounds the rest.
    curl_easy_setopt(m_easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // The default (118 s in libcurl 7.88.1) silently swaps a connection that
    // has been idle that long for a new one.
    curl_easy_setopt(m_easy, CURLOPT_MAXAGE_CONN, 365L * 24 * 3600);
    if (!m_endpoint.passive)
        curl_easy_setopt(m_easy, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(m_easy, CURLOPT_XFERINFOFUNCTION, &FtpSession::OnProgress);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_easy, CURLOPT_NOPROGRESS, 0L);
    // For FTP, libcurl hands every line the server answers to the header
    // function: each is a sign of life, and the last ones are the replies.
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &FtpSession::OnReplyLine);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_CLOSESOCKETFUNCTION, &FtpSession::OnCloseSocket);
    curl_easy_setopt(m_easy, CURLOPT_CLOSESOCKETDATA, this);
    // The commands and replies, for the log of a pass that failed; nothing
    // goes to standard error.
    curl_easy_setopt(m_easy, CURLOPT_DEBUGFUNCTION, &OnCurlDebug);
    curl_easy_setopt(m_easy, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_VERBOSE, 1L);
}

int FtpSession::OnSocket(void* self, int fd, int /*purpose*/) {
    // Every socket opened during an upload, once the control connection
    // exists, is its data connection (passive or active).
    static_cast<FtpSession*>(self)->m_upload.Opened(fd);
    const int size = kUploadSendBuffer;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    return CURL_SOCKOPT_OK;
}

// A connection keeps the close function it was made with, so the session
// sets it for every operation; the upload's meter may keep the socket.
int FtpSession::OnCloseSocket(void* self, curl_socket_t fd) {
    int result = 0;
    if (static_cast<FtpSession*>(self)->m_upload.Closing(fd, result))
        return result;
    return ::close(fd);
}

int64_t FtpSession::BytesArrived(int64_t dlnow, int64_t ulnow) {
    if (ulnow <= 0)
        return dlnow;
    m_upload.Handed(ulnow);
    return m_upload.Arrived();
}

int FtpSession::OnProgress(void* self, int64_t dltotal, int64_t dlnow, int64_t ultotal,
                           int64_t ulnow) {
    auto* s = static_cast<FtpSession*>(self);
    const auto now = Clock::now();
    const int64_t arrived = s->BytesArrived(dlnow, ulnow);
    if (arrived != s->m_arrived) {
        s->m_arrived = arrived;
        s->m_watchdog.Heard(now);
        if (s->m_progress && *s->m_progress)
            (*s->m_progress)(arrived, dltotal + ultotal);
    }
    // libcurl waits for some replies in loops of its own (the one after an
    // upload, for one); this is where they look at the watchdog.
    return s->m_abort || s->m_watchdog.Expired(now) ? 1 : 0;
}

size_t FtpSession::OnReplyLine(char* data, size_t size, size_t count, void* self) {
    auto* s = static_cast<FtpSession*>(self);
    const size_t n = size * count;
    s->m_watchdog.Heard(Clock::now());
    // "213 1234\r\n" ends a reply; "213-..." lines continue it. libcurl adds
    // lines of its own (such as "Content-Length: 5") that have no code.
    const std::string_view line(data, n);
    if (line.size() >= 4 && line[3] == ' ' && std::isdigit(static_cast<unsigned char>(line[0])) &&
        std::isdigit(static_cast<unsigned char>(line[1])) &&
        std::isdigit(static_cast<unsigned char>(line[2]))) {
        std::string text(line.substr(4));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        s->m_replies.push_back({std::stol(std::string(line.substr(0, 3))), std::move(text)});
    }
    return n;
}

FtpSession::Outcome FtpSession::Run(const FtpProgress& progress) {
    if (m_abort) // the program is closing: say nothing more to the server
        return {CURLE_ABORTED_BY_CALLBACK, 0, false};
    m_progress = &progress;
    m_arrived = 0;
    m_replies.clear();
    Outcome outcome;
    bool stopped = false;
    int forced = CURLE_OK;
    int kicks = 0;
    m_watchdog.Start(Clock::now());

    curl_multi_add_handle(m_multi, m_easy);
    for (;;) {
        int running = 0;
        if (curl_multi_perform(m_multi, &running) != CURLM_OK) {
            stopped = true;
            forced = CURLE_FAILED_INIT;
            break;
        }
        if (!running)
            break;
        const auto now = Clock::now();
        if (m_watchdog.Expired(now)) {
            stopped = true;
            forced = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        if (m_abort) {
            stopped = true;
            forced = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int wait = static_cast<int>(m_watchdog.Left(now).count() + 1);
        if (!WaitsOnSocket(m_multi)) {
            if (kicks++ < kMaxKicks)
                continue;
            wait = 1;
        } else {
            kicks = 0;
        }
        // Until libcurl's sockets wake it, the watchdog's time runs out, or
        // Abort wakes it.
        curl_multi_poll(m_multi, nullptr, 0, wait, nullptr);
    }

    outcome.code = forced;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(m_multi, &queued))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == m_easy && !stopped)
            outcome.code = msg->data.result;
    // A wait that libcurl ran itself ends through the progress function.
    if (outcome.code == CURLE_ABORTED_BY_CALLBACK && !m_abort)
        outcome.code = CURLE_OPERATION_TIMEDOUT;
    if (outcome.code == CURLE_OPERATION_TIMEDOUT) {
        outcome.timedOut = true;
        outcome.overTotal = m_watchdog.OverTotal();
    }
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &outcome.reply);

    // The control socket stays valid while the connection sits in the
    // multi handle's cache; libcurl reports CURL_SOCKET_BAD once it is gone.
    curl_socket_t sock = CURL_SOCKET_BAD;
    if (stopped || curl_easy_getinfo(m_easy, CURLINFO_ACTIVESOCKET, &sock) != CURLE_OK)
        sock = CURL_SOCKET_BAD;
    m_socket = sock == CURL_SOCKET_BAD ? -1 : static_cast<int>(sock);
    // Removing a handle in mid-transfer closes its connection without a word.
    curl_multi_remove_handle(m_multi, m_easy);
    m_progress = nullptr;
    // A wait that was given up leaves a reply on its way, which would answer
    // the next command: the connection is of no further use. The next
    // operation opens a new one.
    if (stopped || outcome.timedOut || outcome.code == CURLE_ABORTED_BY_CALLBACK)
        CloseConnection();
    return outcome;
}

void FtpSession::RaiseIfFailed(const Outcome& outcome, const std::string& what) const {
    if (outcome.code == CURLE_OK)
        return;
    std::string text = what + ": ";
    if (outcome.code == CURLE_ABORTED_BY_CALLBACK)
        text += "cancelled";
    else if (outcome.overTotal)
        text += "not over within " + std::to_string(m_watchdog.total().count() / 1000) + " s";
    else if (outcome.timedOut)
        text += "no answer within " + std::to_string(m_endpoint.timeoutSeconds) + " s";
    else
        text += m_errorText[0] ? m_errorText : curl_easy_strerror(CURLcode(outcome.code));
    if (outcome.reply >= 400)
        text += " (server reply " + std::to_string(outcome.reply) + ")";
    throw FtpError(text, outcome.code, outcome.reply, outcome.timedOut);
}

void FtpSession::Connect(const FtpEndpoint& endpoint) {
    Drop();
    m_abort = false;
    m_endpoint = endpoint;
    // A bodiless request on the root logs in; the connection then stays in
    // the cache. CURLOPT_CONNECT_ONLY would not leave a usable FTP session.
    Prepare("");
    curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_easy, CURLOPT_FRESH_CONNECT, 1L);
    const Outcome outcome = Run(nullptr);
    if (outcome.code != CURLE_OK || m_socket < 0) {
        Drop();
        RaiseIfFailed(outcome.code != CURLE_OK ? outcome : Outcome{CURLE_COULDNT_CONNECT, 0, false},
                      "cannot connect to " + endpoint.host + ":" + std::to_string(endpoint.port));
    }
    char* ip = nullptr;
    if (curl_easy_getinfo(m_easy, CURLINFO_LOCAL_IP, &ip) == CURLE_OK && ip)
        m_localAddress = ip;
}

void FtpSession::Abort() {
    m_abort = true;
    std::lock_guard lock(m_multiMutex);
    if (m_multi)
        curl_multi_wakeup(m_multi);
}

bool FtpSession::IsConnected() const {
    return SocketAlive(m_socket);
}

void FtpSession::Quit() {
    if (!IsConnected() || m_abort) {
        Drop();
        return;
    }
    // libcurl says QUIT when it closes a connection that is not reused, and
    // waits for the reply within this handle's reply timeout.
    Prepare("");
    curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_easy, CURLOPT_FORBID_REUSE, 1L);
    Run(nullptr);
    Drop();
}

void FtpSession::CloseConnection() {
    // Shut the socket first: libcurl (7.88.1) would otherwise say QUIT while
    // it cleans up, and wait for the reply with its own two-minute default,
    // on a handle of its own that neither the watchdog nor Abort reaches.
    // (The control socket is read only for this and for IsConnected, which
    // libcurl has no call for.)
    if (m_socket >= 0 && SocketAlive(m_socket))
        ::shutdown(m_socket, SHUT_RDWR);
    m_socket = -1;
    std::lock_guard lock(m_multiMutex);
    if (m_multi)
        curl_multi_cleanup(m_multi);
    m_multi = curl_multi_init();
}

void FtpSession::Drop() {
    CloseConnection();
    m_localAddress.clear();
    m_endpoint.host.clear();
}

std::vector<FtpReply> FtpSession::Commands(const std::vector<std::string>& commands) {
    // Each command goes to the server as one line: a CR, LF or NUL in it
    // would end the line early and make the rest a command of its own
    // ("DELE x\r\nDELE Corv2.ini"). Nothing of such a batch is sent.
    for (const std::string& c : commands)
        if (c.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            throw FtpError("command refused: it holds a line break or a NUL",
                           CURLE_BAD_FUNCTION_ARGUMENT, 0, false);
    RequireEndpoint();
    Prepare("");
    curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
    // A failing quote command would drop the connection; with "*" libcurl
    // goes on, and each reply tells its command's outcome.
    curl_slist* list = nullptr;
    for (const std::string& c : commands)
        list = curl_slist_append(list, ("*" + c).c_str());
    curl_easy_setopt(m_easy, CURLOPT_QUOTE, list);
    const Outcome outcome = Run(nullptr);
    curl_slist_free_all(list);
    RaiseIfFailed(outcome,
                  "command " + (commands.empty() ? std::string() : commands.back()) + " failed");
    // The commands are the last thing said on the connection.
    if (m_replies.size() < commands.size())
        throw FtpError("no reply to " + commands.back(), CURLE_RECV_ERROR, 0, false);
    return {m_replies.end() - static_cast<long>(commands.size()), m_replies.end()};
}
