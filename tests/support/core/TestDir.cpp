/*
 * Makes a fresh temporary folder the process's current folder for the object's life, with helpers
 * that read and write files by names under it; the destructor restores the saved folder before
 * m_dir is destroyed and removes the temporary one.
 */
#include "TestDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

ScopedTestDir::ScopedTestDir() {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    m_previous = QDir::currentPath().toStdString();
    QDir::setCurrent(m_dir.path());
}

ScopedTestDir::~ScopedTestDir() {
    QDir::setCurrent(QString::fromStdString(m_previous));
}

void ScopedTestDir::Write(const std::string& name, const std::string& bytes) const {
    const QString path = QString::fromStdString(File(name));
    // Makes any missing parent folders: "a/b/c.txt" creates a/b first; an existing file is
    // truncated.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + name);
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string ScopedTestDir::Read(const std::string& name) const {
    QFile f(QString::fromStdString(File(name)));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + name);
    // Raises std::runtime_error when the file is missing or cannot be opened.
    return f.readAll().toStdString();
}

bool ScopedTestDir::Exists(const std::string& name) const {
    return QFile::exists(QString::fromStdString(File(name)));
}
