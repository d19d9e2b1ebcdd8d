#pragma once

#include "components/ComponentLibraries.h"

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>

// Ends the component libraries as the program does before main returns, and
// checks that the main thread is then alone: a thread left running at exit
// races with the exit handlers (LeakSanitizer's tracer crashes on it).
// Returns `result`, or 1 with the names of the threads that still run.
// (Qt's D-Bus thread is not counted; see ThreadCount. Qt's exit handler that
// joins it runs before the leak check, registered earlier.)
inline int EndAlone(int result) {
    ShutdownComponentLibraries();
    if (ThreadCount() <= 1)
        return result;
    std::string names;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            const std::string id = entry->d_name;
            if (id[0] == '.' || id == std::to_string(getpid()))
                continue;
            std::string name;
            std::getline(std::ifstream("/proc/self/task/" + id + "/comm"), name);
            if (name != "QDBusConnection")
                names += " \"" + name + "\"";
        }
        closedir(tasks);
    }
    if (names.empty())
        return result;
    std::fprintf(stderr, "threads still running at exit:%s\n", names.c_str());
    return 1;
}
