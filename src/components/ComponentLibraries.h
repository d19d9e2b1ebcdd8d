#pragma once

// The libraries under the components keep threads of their own after the
// last component has gone: GStreamer's streaming threads wait in GLib's
// thread pool to be used again, and wake by themselves when they idle too
// long. A thread still running while the process ends races with the exit
// handlers and with tools that stop every thread at exit (LeakSanitizer).
//
// Call once, after every component has gone and before main returns: it
// ends GStreamer and those threads, so that the main thread ends alone.
// Nothing of GStreamer can be used afterwards.
void ShutdownComponentLibraries();

// The threads of this process, the calling one included, but for Qt's D-Bus
// thread (the tray and the notifications start it): it idles in its event
// loop, and Qt quits and joins it in an exit handler of its own.
int ThreadCount();
