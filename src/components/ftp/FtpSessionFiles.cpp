#include "components/ftp/FtpSession.h"
#include "components/ftp/SameContent.h"
#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/StdioFile.h"
#include "platform/TextFile.h"

#include <cstdio>
#include <curl/curl.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// The operations of FtpSession that move a file: each prepares the handle,
// runs the transfer loop (FtpSession.cpp) and makes the local side whole.

const int64_t FtpSession::kMaxFetchBytes = static_cast<int64_t>(TextFile::kMaxFileBytes);

namespace {

// Where a fetch writes, and how much it has written.
struct FetchSink {
    FILE* file;
    int64_t written = 0;
    bool tooLarge = false;
};

// Refuses the data that would take the file past the bound, before any of
// it is written: the disk never holds more than the bound.
size_t WriteToFile(char* data, size_t size, size_t count, void* sink) {
    auto* s = static_cast<FetchSink*>(sink);
    const size_t n = size * count;
    if (s->written + static_cast<int64_t>(n) > FtpSession::kMaxFetchBytes) {
        s->tooLarge = true;
        return 0;
    }
    s->written += static_cast<int64_t>(n);
    return std::fwrite(data, 1, n, s->file);
}

size_t ReadFromFile(char* data, size_t size, size_t count, void* file) {
    return std::fread(data, size, count, static_cast<FILE*>(file));
}

} // namespace

void FtpSession::Fetch(const std::string& remote, const std::string& localPath,
                       const FtpProgress& progress) {
    RequireEndpoint();
    // A local file kept elsewhere through a link stays linked.
    const std::string target = AtomicFile::ReplacementTarget(localPath);
    std::string temp;
    int fd = -1;
    try {
        fd = AtomicFile::CreateBeside(target, localPath, temp);
    } catch (const FileError& e) {
        throw FtpError(std::string("cannot write ") + e.what(), CURLE_WRITE_ERROR, 0, false);
    }
    StdioFile file(::fdopen(fd, "wb"));
    if (!file) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw FtpError("cannot write " + localPath, CURLE_WRITE_ERROR, 0, false);
    }
    Prepare(remote);
    FetchSink sink{file.get()};
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &WriteToFile);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, &sink);
    // A size that the server states up front is refused before the data
    // flows; the sink holds every other download to the bound.
    curl_easy_setopt(m_easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxFetchBytes));
    Outcome outcome = Run(progress);
    const bool flushed = std::fflush(file.get()) == 0;
    const bool closed = std::fclose(file.release()) == 0;
    if (outcome.code == CURLE_OK && (!flushed || !closed))
        outcome.code = CURLE_WRITE_ERROR;
    if (outcome.code == CURLE_OK) {
        // Most fetches bring what is already there (the settings that the
        // server sends every pass). Replacing an equal file only costs the
        // disk a new copy, and the file system a flush of it.
        if (SameContent(temp, target))
            ::unlink(temp.c_str());
        else if (std::rename(temp.c_str(), target.c_str()) != 0)
            outcome.code = CURLE_WRITE_ERROR;
    }
    if (outcome.code != CURLE_OK) {
        ::unlink(temp.c_str());
        if (sink.tooLarge || outcome.code == CURLE_FILESIZE_EXCEEDED)
            throw FtpError("cannot fetch " + remote + ": it is larger than 1 MiB",
                           CURLE_FILESIZE_EXCEEDED, 0, false);
        RaiseIfFailed(outcome, "cannot fetch " + remote + " into " + localPath);
    }
}

void FtpSession::Store(const std::string& remote, const std::string& localPath,
                       const FtpProgress& progress) {
    RequireEndpoint();
    // Only a file is sent. O_NONBLOCK keeps a named pipe under the name from
    // holding the open for ever; it does nothing to a file's reads.
    const int fd = ::open(localPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    StdioFile file(fd >= 0 ? ::fdopen(fd, "rb") : nullptr);
    if (fd >= 0 && !file)
        ::close(fd);
    struct stat info {};
    if (!file || ::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
        throw FtpError("cannot read " + localPath, CURLE_READ_ERROR, 0, false);
    Prepare(remote);
    curl_easy_setopt(m_easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(m_easy, CURLOPT_READFUNCTION, &ReadFromFile);
    curl_easy_setopt(m_easy, CURLOPT_READDATA, file.get());
    curl_easy_setopt(m_easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.st_size));
    // The reply after the last byte comes when a slow server has taken the
    // rest of the file, which can take longer than one timeout: the
    // watchdog, which sees the bytes arrive, bounds that wait instead.
    curl_easy_setopt(m_easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, 0L);
    m_upload.Begin(info.st_size);
    curl_easy_setopt(m_easy, CURLOPT_SOCKOPTFUNCTION, &FtpSession::OnSocket);
    curl_easy_setopt(m_easy, CURLOPT_SOCKOPTDATA, this);
    const Outcome outcome = Run(progress);
    m_upload.End();
    RaiseIfFailed(outcome, "cannot send " + localPath + " as " + remote);
}
