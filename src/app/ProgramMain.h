#pragma once

#include "app/ProgramCommands.h"
#include "components/ComponentRegistry.h"

// The whole program, as main() runs it: one copy per work folder (a second
// one brings the first one's window to the front and ends), the options of
// options.ini in effect, "--at-login" taken from the arguments, SIGTERM and
// SIGINT closing the window. Returns the exit status. Call first thing in
// main(): from here on a SIGTERM waits for the window, which then closes.
int RunProgram(int argc, char** argv, ComponentRegistry registry,
               ProgramCommands::Options commands = {});
