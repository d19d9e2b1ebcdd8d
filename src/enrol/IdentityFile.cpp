/*
 * Parses a pool file's text into an Identity through a table pairing each key prefix with the
 * member it fills, judges whether the result may be claimed, copies it into a settings record and
 * names pool files by drawn number.
 */
#include "enrol/IdentityFile.h"

#include "platform/TextFile.h"
#include "settings/AccountName.h"
#include "settings/SettingsRecord.h"

#include <algorithm>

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

bool ShortText(const std::optional<std::string>& value) {
    return !value || (value->size() <= kMaxValueLength &&
                      std::none_of(value->begin(), value->end(), [](char c) {
                          // The cast keeps bytes of 0x80 and above, as in UTF-8 text, from reading
                          // as negative and being refused.
                          return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
                      }));
}

} // namespace

bool Identity::IsClaimable() const {
    return accountId && AccountName::IsPlain(*accountId) && ShortText(regCode) && ShortText(login);
}

Identity Read(std::string_view text) {
    Identity identity;
    for (const std::string& line : TextFile::SplitLines(text))
        for (const Key& key : kKeys)
            if (line.starts_with(key.prefix)) {
                // For "NewUID = ab" the prefix is 8 bytes, so the value starts at byte 9 and is
                // "ab"; a line no longer than that still yields a present, empty value.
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
    // 734 gives "newUID73.ini"; 5 gives "newUID5.ini".
    return "newUID" + std::to_string(drawn).substr(0, 2) + ".ini";
}

} // namespace IdentityFile
