/*
 * Builds, writes and removes one XDG autostart desktop file for one work folder. The constructor
 * fixes the file's path from the config home and a hash of the folder's path, so the same folder
 * text always gives the same file. Text refuses unusable names, then builds the Exec line by
 * quoting each argument with ExecArgument and escaping the whole value with EscapedValue. Write
 * builds the text before it touches the disk, and Remove treats a missing file as done.
 */
#include "unattended/AutostartEntry.h"

#include "platform/AtomicFile.h"
#include "platform/FileError.h"

#include <QCryptographicHash>
#include <QString>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Any of these characters in an Exec argument makes ExecArgument quote it.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

// A desktop file is read line by line, so any byte below 0x20 and DEL is refused; the UTF-8 test
// is a round trip, since invalid bytes come back altered after decoding and encoding again.
void CheckUsable(const std::string& text, const char* what) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw AutostartEntry::Unusable(std::string(what) + " holds a control character");
    const QByteArray bytes = QByteArray::fromStdString(text);
    if (QString::fromUtf8(bytes).toUtf8() != bytes)
        throw AutostartEntry::Unusable(std::string(what) + " is not valid UTF-8");
}

// The first 12 hex digits of the SHA-256 of the path as given; two spellings of one folder give
// two different names.
std::string HashOf(const std::string& folder) {
    return QCryptographicHash::hash(QByteArray::fromStdString(folder), QCryptographicHash::Sha256)
        .toHex()
        .left(12)
        .toStdString();
}

void MakeFolders(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        throw FileError::FromErrno(error.value(), path, true);
}

} // namespace

AutostartEntry::AutostartEntry(std::string configHome, std::string workFolder)
    : m_configHome(std::move(configHome))
    , m_folder(std::move(workFolder))
    , m_path(m_configHome + "/autostart/corvalen-controller-" + HashOf(m_folder) + ".desktop") {}

// lstat is used, so a link whose target is gone still counts as an existing entry.
bool AutostartEntry::Exists() const {
    struct stat st {};
    return ::lstat(m_path.c_str(), &st) == 0;
}

// "%" is doubled before quoting; "/opt/my app" holds a blank and becomes "\"/opt/my app\"", and an
// empty argument becomes a pair of quotes.
std::string AutostartEntry::ExecArgument(const std::string& argument) {
    std::string text;
    for (const char c : argument)
        text += c == '%' ? std::string("%%") : std::string(1, c);
    if (!text.empty() && text.find_first_of(kReserved) == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Applied after ExecArgument, so an argument a"b, quoted as "a\"b", is written in the file as
// "a\\"b".
std::string AutostartEntry::EscapedValue(const std::string& value) {
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\')
            text += "\\\\";
        else if (i == 0 && value[i] == ' ')
            text += "\\s";
        else
            text += value[i];
    }
    return text;
}

std::string AutostartEntry::Text(const Starter& starter) const {
    CheckUsable(m_folder, "The work folder's name");
    CheckUsable(starter.path, "The program's path");
    std::string exec = ExecArgument(starter.path) + " " + kAtLoginFlag;
    std::string path;
    // The launcher is given the folder as an argument; the program itself is started in the folder
    // through a Path= line instead.
    if (starter.isLauncher)
        exec += std::string(" ") + kWorkFolderFlag + " " + ExecArgument(m_folder);
    else
        path = "Path=" + EscapedValue(m_folder) + "\n";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=Corvalen Controller\n"
           "Comment=" +
           EscapedValue("Publishes the camera picture of " + m_folder) +
           "\n"
           "Exec=" +
           EscapedValue(exec) + "\n" + path +
           "Icon=corvalen-controller\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

void AutostartEntry::Write(const Starter& starter) const {
    // The text is built first, so an Unusable name throws before any folder is made.
    const std::string text = Text(starter);
    MakeFolders(m_configHome + "/autostart");
    AtomicFile::Write(m_path, text, m_path);
}

void AutostartEntry::Remove() const {
    // A file that is already gone counts as removed; any other error is raised.
    if (::unlink(m_path.c_str()) == 0 || errno == ENOENT)
        return;
    throw FileError::FromErrno(errno, m_path, true);
}
