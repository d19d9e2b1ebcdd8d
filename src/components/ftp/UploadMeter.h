#pragma once

#include <cstdint>
#include <mutex>

// Counts the bytes of the running upload that have reached the server: what
// libcurl handed to the kernel, less what the kernel still holds without an
// acknowledgement. The kernel takes a whole picture at once, so libcurl's
// own count reaches the end at the start of a slow upload.
//
// The upload's thread feeds it; any thread reads it, since libcurl reports
// nothing while it waits for the server's reply after the last byte.
class UploadMeter {
public:
    void Begin(int64_t total);
    // The data connection's socket, as libcurl opens it.
    void Opened(int fd);
    // libcurl closes a socket. For the data connection this only ends the
    // sending side, which ends the upload for the server all the same, and
    // keeps the socket to count what is still on its way; returns whether it
    // took the socket over (End closes it).
    bool Closing(int fd, int& result);
    void Handed(int64_t bytes);
    void End();

    int64_t Arrived() const;
    int64_t total() const;

private:
    mutable std::mutex m_mutex;
    int m_fd = -1;
    bool m_kept = false;
    int64_t m_handed = 0;
    int64_t m_total = 0;
};
