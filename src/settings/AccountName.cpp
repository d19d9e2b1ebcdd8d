#include "settings/AccountName.h"

namespace AccountName {

namespace {

bool PlainCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// The ID as a message can show it: control characters as "?", and a name too
// long to be an account cut short.
std::string Quoted(std::string_view id) {
    std::string text = "\"";
    for (char c : id.substr(0, kMaxLength))
        text += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return text + (id.size() > kMaxLength ? "...\"" : "\"");
}

} // namespace

bool IsPlain(std::string_view id) {
    if (id.empty() || id.size() > kMaxLength || id.front() == '.' || id == kPlaceholder)
        return false;
    for (char c : id)
        if (!PlainCharacter(c))
            return false;
    return true;
}

std::string WhyNotPlain(std::string_view id) {
    if (IsPlain(id))
        return {};
    if (id.empty())
        return "no account ID";
    if (id == kPlaceholder)
        return "no account yet";
    return "the account ID " + Quoted(id) + " is not a plain name";
}

} // namespace AccountName
