#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The account ID as it becomes the name of the user's files on the server
// ("<account>.jpg", "<account>.log"). Enrolment claims only an identity whose
// account ID is a plain name, and the capture cycle publishes only under one.
namespace AccountName {

// What the settings say while the user has no account; every such user
// shares it, so nothing is ever published under it.
inline constexpr const char* kPlaceholder = "Unregistered";

// Accounts of the service are short; 64 leaves room and keeps a name that a
// server made up from running on into a path or a page address.
inline constexpr size_t kMaxLength = 64;

// A plain name: 1 to kMaxLength ASCII letters, digits, "_", "-" and ".", not
// starting with "." (no hidden file, no "." or ".."), and not the
// placeholder. Nothing in it can leave the folder, start a second FTP
// command, or look like another name once trimmed.
bool IsPlain(std::string_view id);

// Why nothing can be published under `id` ("no account yet", "the account ID
// \"a/b\" is not a plain name"); empty when `id` is a plain name.
std::string WhyNotPlain(std::string_view id);

} // namespace AccountName
