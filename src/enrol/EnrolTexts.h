#pragma once

#include <string>

// What enrolment says to the user and the page it opens.
namespace EnrolTexts {

inline constexpr const char* kGiveUp = "Unable to get ID, please try again later.";

// The box before enrolment starts.
std::string Welcome(const std::string& domain);
// The box once the account is stored, with the temporary login.
std::string AccountCreated(const std::string& domain, const std::string& login);

// The service's sign-up page for a temporary login: `webAddress` (ending in
// "/") + "newuser.asp?ZoneName=" + login + "&Password=" + password, with the
// login and the password percent-encoded byte for byte, so that a space, "&",
// "+" or "#" in them reaches the page as typed.
std::string SignUpAddress(const std::string& webAddress, const std::string& login,
                          const std::string& password);

} // namespace EnrolTexts
