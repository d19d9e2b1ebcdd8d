/*
 * Implements the FTP component behind CFtpClient. The constructor fills a DispatchTable that maps
 * each DISPID to a setter or method. Invoke dispatches through it under a busy flag and turns
 * FtpError into ComponentError. Network work runs in m_wait, through RunQuiet or RunTransfer.
 * RunTransfer turns byte counts from the worker into TransferProgress events on the caller's
 * thread, never lets the percent go down, and always ends at 100. Transfer raises on bad input,
 * while GetFile and DeleteFile return a 16-bit status instead.
 */
#include "components/ftp/FtpComponent.h"

#include "CorvalenConfig.h"
#include "components/CFtpClient.h"
#include "components/ClassIds.h"
#include "components/ComponentError.h"
#include "components/ComponentRegistry.h"
#include "platform/FileNames.h"

#include <QTimer>
#include <algorithm>
#include <curl/curl.h>
#include <limits>

const int FtpComponent::kDefaultPort = CORVALEN_FTP_PORT;

namespace {

// How often the upload meter is read while libcurl is silent.
constexpr int kProgressWatchMs = 100;

// Remote names go into raw FTP commands: a line break would smuggle in a
// command of its own, and a "/" would leave the folder the page lives in.
void CheckRemoteName(const std::string& name) {
    if (name.empty())
        throw ComponentError(ComponentError::Failed, "no remote file name");
    // The explicit length keeps the NUL in the set; a plain literal would end before it.
    if (name.find_first_of(std::string("\r\n/\0", 4)) != std::string::npos)
        throw ComponentError(ComponentError::Failed, "invalid remote file name: " + name);
}

void CheckLocalName(const std::string& name) {
    if (name.empty())
        throw ComponentError(ComponentError::Failed, "no local file name");
    if (name.find('\0') != std::string::npos)
        throw ComponentError(ComponentError::Failed, "invalid local file name");
}

// A non-zero 16-bit status for a failed GetFile or DeleteFile: the server's
// refusal when there was one, libcurl's error otherwise.
int16_t StatusOf(const FtpError& e) {
    // A reply of 550 gives 550; a timeout with no reply gives libcurl's code; neither known gives
    // 1.
    if (e.replyCode() >= 400)
        return static_cast<int16_t>(e.replyCode());
    return static_cast<int16_t>(e.curlCode() != 0 ? e.curlCode() : 1);
}

int32_t Clamp32(int64_t v) {
    // Keeps the value in 0..INT32_MAX: 3 GiB becomes 2147483647, and a negative count becomes 0.
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

// A throwing constructor runs no destructor, so a refused nested call leaves the running call's
// flag set.
class BusyGuard {
public:
    explicit BusyGuard(bool& busy)
        : m_busy(busy) {
        if (m_busy)
            throw ComponentError(ComponentError::Failed,
                                 "the file transfer component is busy with another call");
        m_busy = true;
    }
    ~BusyGuard() { m_busy = false; }

private:
    bool& m_busy;
};

} // namespace

FtpComponent::FtpComponent(int port, std::shared_ptr<ServerHabitsBook> habits)
    : m_habits(habits ? std::move(habits) : std::make_shared<ServerHabitsBook>())
    , m_port(port) {
    using Ids = CFtpClient::DispIds;
    m_table.Put(Ids::kTransferAction, [this](int16_t action) { Transfer(action); });
    m_table.Put(Ids::kOptionFlag, [this](bool passive) { m_passive = passive; });
    m_table.Put(Ids::kHostName, [this](std::string host) { m_host = std::move(host); });
    m_table.Put(Ids::kLocalFile, [this](std::string name) { m_localFile = std::move(name); });
    m_table.Put(Ids::kRemoteFile, [this](std::string name) { m_remoteFile = std::move(name); });
    // 0 or negative falls back to 60.
    m_table.Put(Ids::kOptionValue,
                [this](int16_t seconds) { m_timeoutSeconds = seconds > 0 ? seconds : 60; });
    m_table.Get(Ids::kConnected, [this] { return Connected(); });
    m_table.Get(Ids::kIPAddress, [this] { return IPAddress(); });
    m_table.Method(Ids::kConnect, [this] { return Connect(); });
    m_table.Method(Ids::kDisconnect, [this] { return Disconnect(); });
    m_table.Method(Ids::kGetFile, [this](std::string local, std::string remote) {
        return GetFile(local, remote);
    });
    m_table.Method(Ids::kDeleteFile, [this](std::string remote) { return DeleteFile(remote); });
}

FtpComponent::~FtpComponent() {
    // Raises the session's abort flag and wakes it, so work still on the worker stops at its next
    // check.
    m_session.Abort();
}

Variant FtpComponent::Invoke(DispId id, CallKind kind, std::span<const Variant> args) {
    // Outside the try: a busy refusal stays a plain Failed.
    BusyGuard guard(m_busy);
    try {
        return m_table.Invoke(id, kind, args);
    } catch (const FtpError& e) {
        // Timeouts become Timeout, other FtpErrors Failed; other exceptions pass unchanged.
        throw ComponentError(e.timedOut() ? ComponentError::Timeout : ComponentError::Failed,
                             e.what());
    }
}

void* FtpComponent::QueryInterface(const Guid& iid) {
    if (iid == IFtpTranscript::Iid())
        return static_cast<IFtpTranscript*>(this);
    return Component::QueryInterface(iid);
}

void FtpComponent::RunQuiet(const std::function<void()>& work) {
    // The second callable is the canceller given to LiveWait; it aborts the session.
    m_wait.Run([&](const LiveWait::Post&) { work(); }, [this] { m_session.Abort(); });
}

void FtpComponent::RunTransfer(const std::function<void(const FtpProgress&)>& work) {
    // Lets the opening 0 event through, since FireProgress needs a percent above the last one.
    m_lastPercent = -1;
    FireProgress(0, 0, 0);
    // libcurl reports nothing while it waits for the server to take the
    // rest of an upload; the bar looks at the line itself meanwhile.
    QTimer watch;
    // Runs on this thread. For example, 300 arrived of 1200 gives 25 percent, and arrivals beyond
    // the total count as the total.
    QObject::connect(&watch, &QTimer::timeout, &m_context, [this] {
        const UploadMeter& upload = m_session.upload();
        const int64_t total = upload.total();
        if (total > 0) {
            const int64_t done = std::min(upload.Arrived(), total);
            FireProgress(Clamp32(done), Clamp32(total), static_cast<int16_t>(done * 100 / total));
        }
    });
    watch.start(kProgressWatchMs);
    try {
        m_wait.Run(
            [&](const LiveWait::Post& post) {
                // Only a higher percent is posted: 1000 of 4000 posts 25, and a later 1010 posts
                // nothing.
                int shown = 0; // worker side: only changes travel
                const FtpProgress progress = [&](int64_t done, int64_t total) {
                    if (total <= 0)
                        return;
                    const int percent =
                        static_cast<int>(std::min<int64_t>(done * 100 / total, 100));
                    if (percent <= shown)
                        return;
                    shown = percent;
                    const int32_t d = Clamp32(done), t = Clamp32(total);
                    // Copies the values, since the posted call runs later on the caller's thread.
                    post([this, d, t, percent] {
                        FireProgress(d, t, static_cast<int16_t>(percent));
                    });
                };
                work(progress);
            },
            [this] { m_session.Abort(); });
    } catch (...) {
        // The host's display resets at 100; a failed transfer must not leave
        // it standing half-way. The failure itself is raised.
        if (m_lastPercent != 100)
            FireProgress(0, 0, 100);
        throw;
    }
    if (m_lastPercent != 100)
        FireProgress(0, 0, 100);
}

void FtpComponent::FireProgress(int32_t done, int32_t total, int16_t percent) {
    // The timer and the worker both report: with 40 shown, a late 38 from either is dropped.
    if (percent <= m_lastPercent)
        return;
    m_lastPercent = percent;
    Variant args[] = {Variant::Int32(done), Variant::Int32(total), Variant::Int16(percent)};
    FireEvent(CFtpClient::kTransferProgress, args);
}

int16_t FtpComponent::Connect() {
    if (m_host.empty())
        throw ComponentError(ComponentError::Failed, "no host name to connect to");
    const FtpEndpoint endpoint{m_host, m_port, m_passive, m_timeoutSeconds};
    // The server's habits are chosen before the login, so later sends use them.
    m_send.UseHabits(m_habits->For(m_host, m_port));
    RunQuiet([&] { m_session.Connect(endpoint); });
    return 0;
}

int16_t FtpComponent::Disconnect() {
    RunQuiet([&] { m_session.Quit(); });
    return 0;
}

bool FtpComponent::Connected() const {
    return m_session.IsConnected();
}

std::string FtpComponent::IPAddress() const {
    // Empty whenever the control socket is gone.
    return m_session.IsConnected() ? m_session.localAddress() : std::string();
}

void FtpComponent::Transfer(int16_t action) {
    if (action != CFtpClient::kFetch && action != CFtpClient::kSend)
        throw ComponentError(ComponentError::Failed,
                             "unknown transfer action " + std::to_string(action));
    CheckLocalName(m_localFile);
    CheckRemoteName(m_remoteFile);
    if (!m_session.hasEndpoint())
        throw ComponentError(ComponentError::Failed, "not connected");
    // "Corvalen.jpg" and "corvalen.jpg" name one file for this program.
    const std::string local = ResolveNameCase(m_localFile);
    const std::string remote = m_remoteFile;
    if (action == CFtpClient::kFetch) {
        RunTransfer([&](const FtpProgress& p) { m_session.Fetch(remote, local, p); });
        return;
    }
    RunTransfer([&](const FtpProgress& p) { m_send.Send(local, remote, p); });
    // Reached only after a send that succeeded; a failed one has already thrown.
    if (!m_send.warning().empty()) {
        Variant args[] = {Variant::Text(m_send.warning())};
        FireEvent(CFtpClient::kTransferWarning, args);
    }
}

int16_t FtpComponent::GetFile(const std::string& local, const std::string& remote) {
    try {
        CheckLocalName(local);
        CheckRemoteName(remote);
    } catch (const ComponentError&) {
        // Bad names give a status here rather than an exception.
        return CURLE_URL_MALFORMAT;
    }
    if (!m_session.hasEndpoint())
        return CURLE_COULDNT_CONNECT;
    try {
        RunTransfer(
            [&](const FtpProgress& p) { m_session.Fetch(remote, ResolveNameCase(local), p); });
    } catch (const FtpError& e) {
        return StatusOf(e);
    }
    return 0;
}

int16_t FtpComponent::DeleteFile(const std::string& remote) {
    try {
        CheckRemoteName(remote);
    } catch (const ComponentError&) {
        return CURLE_URL_MALFORMAT;
    }
    if (!m_session.hasEndpoint())
        return CURLE_COULDNT_CONNECT;
    FtpReply reply;
    try {
        // A refusal arrives as a reply code, not as an FtpError.
        RunQuiet([&] { reply = m_session.Command("DELE " + remote); });
    } catch (const FtpError& e) {
        return StatusOf(e);
    }
    if (reply.positive())
        return 0;
    // A refusal of 550 gives 550; no reply (code 0) gives 1.
    return static_cast<int16_t>(reply.code > 0 ? reply.code : 1);
}

void RegisterFtpComponent(ComponentRegistry& registry) {
    // What the servers of a run allow is learnt once for the run.
    auto habits = std::make_shared<ServerHabitsBook>();
    // Every component this registry creates shares one habits book.
    registry.Register(ClassIds::FtpClient, [habits] {
        return std::make_unique<FtpComponent>(FtpComponent::kDefaultPort, habits);
    });
}
