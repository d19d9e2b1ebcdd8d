/*
 * Implements the file helpers every test FTP server shares by working straight on the folder
 * root() returns, bypassing FTP; PathIn resolves each name there, so a subclass supplies only
 * root, port and the command log.
 */
#include "ServedFolder.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <stdexcept>
#include <sys/stat.h>
#include <utime.h>

namespace {

QString PathIn(const ServedFolder& folder, const std::string& name) {
    return QDir(QString::fromStdString(folder.root())).filePath(QString::fromStdString(name));
}

} // namespace

void ServedFolder::WriteFile(const std::string& name, const std::string& bytes,
                             int ageSeconds) const {
    const QString path = PathIn(*this, name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    f.close();
    // Subtracts ageSeconds from both the current access and modification times: 3600 dates the
    // file an hour before it was written. Zero or less leaves the times the write set.
    if (ageSeconds > 0) {
        struct stat st {};
        ::stat(path.toLocal8Bit().constData(), &st);
        const utimbuf times{st.st_atime - ageSeconds, st.st_mtime - ageSeconds};
        ::utime(path.toLocal8Bit().constData(), &times);
    }
}

// Raises std::runtime_error when the file is missing or cannot be opened.
std::string ServedFolder::ReadFile(const std::string& name) const {
    QFile f(PathIn(*this, name));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("no file " + name + " on the FTP server");
    return f.readAll().toStdString();
}

bool ServedFolder::HasFile(const std::string& name) const {
    return QFile::exists(PathIn(*this, name));
}

std::vector<std::string> ServedFolder::Files() const {
    std::vector<std::string> names;
    // Hidden is added so dot-files count; folders are never listed.
    for (const QString& n :
         QDir(QString::fromStdString(root())).entryList(QDir::Files | QDir::Hidden))
        names.push_back(n.toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ServedFolder::ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    // Empty lines are dropped, including the one after a final newline.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty())
            lines.push_back(line.toStdString());
    return lines;
}
