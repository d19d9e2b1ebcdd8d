#pragma once

#include <string>

// The program's own options, kept in options.ini in the work folder, apart
// from tamblix.ini, whose layout the service reads. Every option is off by
// default: without an options file the program does what it always did.
struct Options {
    // Running unattended.
    bool startAtLogin = false;     // an XDG autostart entry for this work folder
    bool pressStartOnOpen = false; // Start by itself when the program opens
    bool trayIcon = false;         // an icon in the system tray
    bool notifyStopped = false;    // a desktop notification when publishing has stopped
    bool keepPassLog = false;      // a line for every pass in the pass log

    // The camera the user chose, by a key that survives a change of device
    // numbers (empty: only the driver number in tamblix.ini counts).
    std::string cameraKey;

    bool operator==(const Options&) const = default;
};
