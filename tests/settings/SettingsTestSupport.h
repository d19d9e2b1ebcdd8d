#pragma once

#include "FileSizeLimit.h"
#include "platform/FileChooser.h"
#include "platform/MessageBoxes.h"
#include "platform/StatusLine.h"

#include <QDir>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The byte-exact layout files under tests/settings/fixtures.
inline std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(SETTINGS_FIXTURES) + "/" + name, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing fixture " + name);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Files in a folder, hidden ones included: shows a temp file left behind.
inline std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const QString& n :
         QDir(QString::fromStdString(folder))
             .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDir::Name))
        names.push_back(n.toStdString());
    return names;
}

// Message boxes answered in advance; every box shown is kept.
class FakeMessageBoxes : public IMessageBoxes {
public:
    struct Box {
        std::string text;
        unsigned type;
        bool operator==(const Box&) const = default;
    };
    int Show(const std::string& text, unsigned type) override {
        shown.push_back({text, type});
        return answer;
    }
    std::vector<Box> shown;
    int answer = IDOK;
};

// A file chooser that picks the answer given in advance (nothing: Cancel).
class FakeFileChooser : public IFileChooser {
public:
    std::optional<std::string> OpenFile(const std::string& description,
                                        const std::string& pattern) override {
        asked.emplace_back(description, pattern);
        return answer;
    }
    std::optional<std::string> answer;
    std::vector<std::pair<std::string, std::string>> asked;
};

class FakeStatusLine : public IStatusLine {
public:
    void ShowStatus(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};
