#pragma once

#include "platform/FileError.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// What a user may find, or make, under the name of a file the program reads:
// anything but a small regular file. Every reader of a local file must turn
// each of these away at once with a clear error, as it does a missing file,
// instead of waiting on a pipe or filling the memory from /dev/zero.
//
//   INSTANTIATE_TEST_SUITE_P(Readers, MyTest, ::testing::ValuesIn(kOddFiles), OddFileName);
//   ...
//   GetParam().make(dir.File("tamblix.ini"));
struct OddFile {
    const char* name;
    void (*make)(const std::string& path);
    FileError::Cause cause; // what TextFile::ReadAll reports
};

namespace oddfiles {

inline void Fifo(const std::string& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}
inline void LinkToDevZero(const std::string& path) {
    ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0) << path;
}
inline void Folder(const std::string& path) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
}
inline void LoopingLink(const std::string& path) {
    ASSERT_EQ(::symlink(path.c_str(), path.c_str()), 0) << path;
}
inline void LinkToAFolderOfNoFile(const std::string& path) {
    ASSERT_EQ(::symlink("/", path.c_str()), 0) << path;
}
inline void OverLong(const std::string& path) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Lines a reader would take, so only the size can refuse it.
    const QByteArray line = "Account ID = long\r\nRefresh Rate = 5\r\nNewUID = 9\r\n";
    QByteArray bytes;
    while (static_cast<size_t>(bytes.size()) <= TextFile::kMaxFileBytes)
        bytes += line;
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace oddfiles

inline const OddFile kOddFiles[] = {
    {"NamedPipe", &oddfiles::Fifo, FileError::Cause::NotAFile},
    {"LinkToDevZero", &oddfiles::LinkToDevZero, FileError::Cause::NotAFile},
    {"Folder", &oddfiles::Folder, FileError::Cause::NotAFile},
    {"LinkToAFolder", &oddfiles::LinkToAFolderOfNoFile, FileError::Cause::NotAFile},
    {"LoopingLink", &oddfiles::LoopingLink, FileError::Cause::Generic},
    {"OverLongFile", &oddfiles::OverLong, FileError::Cause::TooLarge},
};

inline std::string OddFileName(const ::testing::TestParamInfo<OddFile>& info) {
    return info.param.name;
}
