#include "options/OptionsFile.h"

#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/TextFile.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <variant>

namespace {

// A hand-written file is a few lines; anything larger is not an options file.
constexpr size_t kMaxFileBytes = 64 * 1024;

// What a text option holds: one line of printable text.
struct Text {
    std::string Options::*member;
    size_t maxLength;
};

using Member = std::variant<bool Options::*, Text>;

struct Key {
    const char* group;
    const char* name;
    Member member;
};

// Every option, in the order the file lists them. A new option is one row
// here and one member of Options.
const Key kKeys[] = {
    {"Unattended", "StartAtLogin", &Options::startAtLogin},
    {"Unattended", "PressStartOnOpen", &Options::pressStartOnOpen},
    {"Unattended", "TrayIcon", &Options::trayIcon},
    {"Unattended", "NotifyStopped", &Options::notifyStopped},
    {"Unattended", "KeepPassLog", &Options::keepPassLog},
    // A /dev/v4l/by-id link or a device monitor's bus path and name: short.
    {"Camera", "Key", Text{&Options::cameraKey, 512}},
};

QString KeyPath(const Key& key) {
    return QStringLiteral("%1/%2").arg(QLatin1String(key.group), QLatin1String(key.name));
}

// How a key is named to the user: "[Camera] Key".
std::string Shown(const QString& path) {
    const qsizetype slash = path.indexOf('/');
    if (slash < 0)
        return path.toStdString() + " (outside any section)";
    return "[" + path.left(slash).toStdString() + "] " + path.mid(slash + 1).toStdString();
}

// QSettings reads an unquoted value holding commas as a list.
QString AsText(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

bool HasControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Why a text cannot be the value of `key`, or nothing when it can.
std::optional<std::string> TextFault(const std::string& shown, const Text& rule,
                                     const QString& value) {
    if (static_cast<size_t>(value.toUtf8().size()) > rule.maxLength)
        return shown + " is longer than " + std::to_string(rule.maxLength) + " bytes";
    if (HasControlCharacter(value))
        return shown + " holds a control character";
    return std::nullopt;
}

class Reader {
public:
    Reader(Options& options, std::vector<std::string>& problems)
        : m_options(options)
        , m_problems(problems) {}

    void Take(const Key& key, const QVariant& value) {
        const std::string shown = Shown(KeyPath(key));
        std::visit([&](auto member) { Take(shown, member, AsText(value)); }, key.member);
    }

private:
    void Take(const std::string& shown, bool Options::*member, const QString& text) {
        const QString word = text.trimmed().toLower();
        if (word == QLatin1String("true") || word == QLatin1String("1"))
            m_options.*member = true;
        else if (word == QLatin1String("false") || word == QLatin1String("0"))
            m_options.*member = false;
        else
            Fault(shown + " is \"" + text.toStdString() + "\", not true or false");
    }

    void Take(const std::string& shown, Text text, const QString& value) {
        if (std::optional<std::string> fault = TextFault(shown, text, value))
            Fault(std::move(*fault));
        else
            m_options.*(text.member) = value.toUtf8().toStdString();
    }

    void Fault(std::string text) { m_problems.push_back(std::move(text)); }

    Options& m_options;
    std::vector<std::string>& m_problems;
};

// A file that is not one the program can read, said in the user's words.
std::string WhyUnreadable(const FileError& e) {
    switch (e.cause()) {
    case FileError::Cause::NotAFile:
        return "it is not a regular file";
    case FileError::Cause::TooLarge:
        return "it is too large to be an options file";
    case FileError::Cause::AccessDenied:
        return "it cannot be read";
    default:
        return e.what();
    }
}

// A text in the INI file's quotes, with QSettings' escapes.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

namespace OptionsFile {

std::string Reading::Message(const std::string& displayName) const {
    if (problems.empty())
        return {};
    std::string text = displayName + " has faults: ";
    for (size_t i = 0; i < problems.size(); ++i)
        text += (i ? "; " : "") + problems[i];
    return text + ". The program uses the defaults for these.";
}

Reading Read(const std::string& path) {
    Reading reading;
    const QString qpath = QString::fromLocal8Bit(path.c_str());
    if (!QFileInfo::exists(qpath) && !QFileInfo(qpath).isSymLink())
        return reading;
    // Only a small regular file is read; a pipe or a device under the name
    // is refused before anything waits on it.
    try {
        TextFile::ReadAll(path, kMaxFileBytes);
    } catch (const FileError& e) {
        reading.problems.push_back("the file cannot be used: " + WhyUnreadable(e));
        return reading;
    }
    QSettings ini(qpath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        reading.problems.push_back("the file is not a well-formed INI file");
        return reading;
    }
    Reader reader(reading.options, reading.problems);
    QStringList known;
    for (const Key& key : kKeys) {
        known << KeyPath(key);
        if (ini.contains(known.back()))
            reader.Take(key, ini.value(known.back()));
    }
    for (const QString& path : ini.allKeys())
        if (!known.contains(path))
            reading.problems.push_back(Shown(path) + " is not an option");
    return reading;
}

std::vector<std::string> Check(const Options& options) {
    std::vector<std::string> faults;
    for (const Key& key : kKeys)
        if (const auto text = std::get_if<Text>(&key.member))
            if (auto fault = TextFault(Shown(KeyPath(key)), *text,
                                       QString::fromUtf8(options.*(text->member))))
                faults.push_back(std::move(*fault));
    return faults;
}

std::string Format(const Options& options) {
    std::string text;
    std::string group;
    for (const Key& key : kKeys) {
        if (group != key.group) {
            group = key.group;
            text += (text.empty() ? "[" : "\n[") + group + "]\n";
        }
        text += std::string(key.name) + "=";
        if (const auto flag = std::get_if<bool Options::*>(&key.member))
            text += options.**flag ? "true" : "false";
        else
            text += Quoted(options.*(std::get<Text>(key.member).member));
        text += "\n";
    }
    return text;
}

void Write(const Options& options, const std::string& path, const std::string& displayName) {
    AtomicFile::Write(path, Format(options), displayName, AtomicFile::Durability::Flush);
}

} // namespace OptionsFile
