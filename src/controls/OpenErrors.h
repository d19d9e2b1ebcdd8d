#pragma once

#include <string>

// The text of the box that explains a failed open: "Unable to open
// hyperlink:", an empty line, and what the launch code means.
std::string OpenErrorText(int code);
