#include "components/ComponentLibraries.h"

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <glib.h>
#include <gst/gst.h>
#include <string>
#include <thread>

int ThreadCount() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int count = 0;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::string name;
        std::getline(std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm"),
                     name);
        if (name != "QDBusConnection")
            ++count;
    }
    closedir(tasks);
    return count;
}

void ShutdownComponentLibraries() {
    // Joins the tasks of GStreamer's default pool; its threads go back to
    // GLib's pool of unused threads.
    if (gst_is_initialized())
        gst_deinit();
    // GLib tells its unused threads to end, but does not wait for them.
    g_thread_pool_set_max_unused_threads(0);
    g_thread_pool_stop_unused_threads();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (ThreadCount() > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
