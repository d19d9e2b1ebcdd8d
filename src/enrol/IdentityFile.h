#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct SettingsRecord;

// An identity file of the server's pool: one ready-made account. Its lines
// "NewUID = ", "NewRegID = " and "NewLogin = " carry the account ID, the
// registration code and the temporary login.
namespace IdentityFile {

// Registration codes and temporary logins are short. 128 bytes bounds what
// a pool file puts into the settings file, the account box and the sign-up
// address; together with the account ID's own bound, an identity adds at
// most a few hundred bytes to the settings file.
inline constexpr size_t kMaxValueLength = 128;

struct Identity {
    std::optional<std::string> accountId; // "NewUID ="
    std::optional<std::string> regCode;   // "NewRegID ="
    std::optional<std::string> login;     // "NewLogin ="

    // Whether enrolment may claim the file: it names an account that can be
    // published under (a plain name, AccountName::IsPlain), and its
    // registration code and login, where given, are at most kMaxValueLength
    // bytes without control characters. A file that fails is left in the
    // pool, as one without an account.
    bool IsClaimable() const;
    bool operator==(const Identity&) const = default;
};

// Reads the identity lines. A key counts at the very start of a line, byte
// for byte; its value starts one character after the "=" (the space that
// should be there is skipped, whatever it is) and runs to the end of the
// line. The last line of a key wins; other lines are ignored.
Identity Read(std::string_view text);

// Puts what the identity holds into the record; absent keys leave their
// fields as they are.
void Apply(const Identity& identity, SettingsRecord& record);

// The pool file for a drawn number: "newUID", the number's first two decimal
// digits (or its only one), ".ini".
std::string NameFor(int drawn);

} // namespace IdentityFile
