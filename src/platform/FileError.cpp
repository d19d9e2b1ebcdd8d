/*
 * Turns a cause, a file name and an optional errno into the text the user sees, and maps errno
 * values onto causes. The constructor builds the message once, and it becomes what(); the cause
 * and the number are kept beside it for callers.
 */
#include "platform/FileError.h"

#include <cerrno>
#include <cstring>

namespace {

std::string Describe(FileError::Cause cause, const std::string& name, int osError) {
    switch (cause) {
    case FileError::Cause::NotFound:
        return name + " was not found.";
    case FileError::Cause::AccessDenied:
        return "Access to " + name + " was denied.";
    case FileError::Cause::Locked:
        return name + " is in use by another program.";
    case FileError::Cause::DiskFull:
        return "The disk is full while writing " + name + ".";
    case FileError::Cause::BadPath:
        return name + " contains an invalid path.";
    case FileError::Cause::NotAFile:
        return name + " is not a regular file.";
    case FileError::Cause::TooLarge:
        return name + " is too large.";
    case FileError::Cause::TooLargeToWrite:
        return name + " is not written: it would be larger than 1 MiB, more than the program "
                      "reads back.";
    case FileError::Cause::Generic:
        break;
    }
    // Generic ends up here. The system's text is appended only when an errno was given, as in "An
    // unexpected error occurred with options.ini: Input/output error."
    std::string text = "An unexpected error occurred with " + name;
    if (osError)
        text += std::string(": ") + std::strerror(osError);
    return text + ".";
}

} // namespace

FileError::FileError(Cause cause, std::string fileName, int osError)
    : std::runtime_error(Describe(cause, fileName, osError))
    , m_cause(cause)
    , m_fileName(std::move(fileName))
    , m_osError(osError) {}

FileError FileError::FromErrno(int err, const std::string& fileName, bool) {
    switch (err) {
    case ENOENT:
        return FileError(Cause::NotFound, fileName, err);
    case EACCES:
    case EPERM:
    case EROFS:
        return FileError(Cause::AccessDenied, fileName, err);
    case EBUSY:
    case ETXTBSY:
        return FileError(Cause::Locked, fileName, err);
    case ENOSPC:
    case EDQUOT:
    // EFBIG is grouped with a full disk, so a file past the size limit is reported as "The disk is
    // full while writing".
    case EFBIG:
        return FileError(Cause::DiskFull, fileName, err);
    case ENAMETOOLONG:
    case ENOTDIR:
    case EISDIR:
        return FileError(Cause::BadPath, fileName, err);
    // Any other errno, EIO for one, becomes Generic and keeps its number for the message.
    default:
        return FileError(Cause::Generic, fileName, err);
    }
}
