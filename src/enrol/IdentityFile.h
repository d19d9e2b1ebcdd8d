#pragma once

#include <optional>
#include <string>
#include <string_view>

struct SettingsRecord;

// An identity file of the server's pool: one ready-made account. Its lines
// "NewUID = ", "NewRegID = " and "NewLogin = " carry the account ID, the
// registration code and the temporary login.
namespace IdentityFile {

struct Identity {
    std::optional<std::string> accountId; // "NewUID ="
    std::optional<std::string> regCode;   // "NewRegID ="
    std::optional<std::string> login;     // "NewLogin ="

    // Whether the file names an account that can be published under.
    bool HasAccount() const { return accountId && !accountId->empty(); }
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
