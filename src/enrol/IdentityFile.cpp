#include "enrol/IdentityFile.h"

#include "platform/TextFile.h"
#include "settings/SettingsRecord.h"

namespace IdentityFile {

namespace {

struct Key {
    std::string_view prefix; // compared at the start of the line
    std::optional<std::string> Identity::*field;
};

constexpr Key kKeys[] = {
    {"NewUID =", &Identity::accountId},
    {"NewRegID =", &Identity::regCode},
    {"NewLogin =", &Identity::login},
};

} // namespace

Identity Read(std::string_view text) {
    Identity identity;
    for (const std::string& line : TextFile::SplitLines(text))
        for (const Key& key : kKeys)
            if (line.starts_with(key.prefix)) {
                const size_t start = key.prefix.size() + 1;
                identity.*key.field = line.size() > start ? line.substr(start) : std::string();
            }
    return identity;
}

void Apply(const Identity& identity, SettingsRecord& record) {
    if (identity.accountId)
        record.accountId = *identity.accountId;
    if (identity.regCode)
        record.regCode = *identity.regCode;
    if (identity.login)
        record.login = *identity.login;
}

std::string NameFor(int drawn) {
    return "newUID" + std::to_string(drawn).substr(0, 2) + ".ini";
}

} // namespace IdentityFile
