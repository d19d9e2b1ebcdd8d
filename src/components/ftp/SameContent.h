#pragma once

#include <string>

// Whether two regular files hold the same bytes. Any doubt says no.
bool SameContent(const std::string& a, const std::string& b);
