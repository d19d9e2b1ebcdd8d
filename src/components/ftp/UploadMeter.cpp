/*
 * Estimates the upload bytes the server has received as the count libcurl handed over, less the
 * socket's unacknowledged send queue read with SIOCOUTQ. Calls run Begin, Opened, Handed as data
 * goes, then Closing and End, which closes a socket that Closing kept; one mutex guards all state,
 * so any thread may call Arrived.
 */
#include "components/ftp/UploadMeter.h"

#include <algorithm>
#include <cerrno>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Bytes written to a TCP socket that the other side has not acknowledged.
int64_t Unacknowledged(int fd) {
    int queued = 0;
    // A failed query, a negative value or no socket counts as nothing queued, so Arrived falls
    // back to the handed count.
    if (fd < 0 || ::ioctl(fd, SIOCOUTQ, &queued) != 0 || queued < 0)
        return 0;
    return queued;
}

} // namespace

void UploadMeter::Begin(int64_t total) {
    std::lock_guard lock(m_mutex);
    m_fd = -1;
    m_kept = false;
    m_handed = 0;
    m_total = total;
}

void UploadMeter::Opened(int fd) {
    std::lock_guard lock(m_mutex);
    m_fd = fd;
}

bool UploadMeter::Closing(int fd, int& result) {
    std::lock_guard lock(m_mutex);
    if (fd != m_fd || m_kept)
        return false;
    m_kept = true;
    result = ::shutdown(fd, SHUT_WR) == 0 || errno == ENOTCONN ? 0 : 1;
    return true;
}

void UploadMeter::Handed(int64_t bytes) {
    std::lock_guard lock(m_mutex);
    m_handed = std::max(m_handed, bytes);
}

void UploadMeter::End() {
    std::lock_guard lock(m_mutex);
    if (m_kept)
        ::close(m_fd);
    m_fd = -1;
    m_kept = false;
    m_total = 0;
}

int64_t UploadMeter::Arrived() const {
    std::lock_guard lock(m_mutex);
    return std::max<int64_t>(0, m_handed - Unacknowledged(m_fd));
}

int64_t UploadMeter::total() const {
    std::lock_guard lock(m_mutex);
    return m_total;
}
