#pragma once

#include <string>

// Tells the user why the program could not start: on standard error always,
// and in a message box too when there is a display (a start from the menu
// has no terminal to read). Returns when the box is closed.
void ReportLaunchError(const std::string& text, int argc, char** argv);
