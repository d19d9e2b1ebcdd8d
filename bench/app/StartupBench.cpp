// Start-up as a user meets it: from exec of the program to its main window
// mapped on the screen, under a private Xvfb, and the program's resident
// memory once the picture runs. Each run starts the program afresh in a
// scratch folder with a registered account; prints every run, then the
// median, the best and the worst.
//
//   startup_bench [runs=10] [program=the build's corvalen-controller]
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

// The process's own environment, which Spawn walks to build the child's.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// The window name that WaitForWindow compares; the mapping of any other top-level window is
// ignored.
constexpr const char* kTitle = "Corvalen Controller";

// Reads the VmRSS line of the process's status; atol skips the spaces after the tag and stops at "
// kB", so "VmRSS:   51200 kB" gives 51200. A vanished process or a missing line gives 0.
long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Processor time a process has used so far (user and system, all threads), in ms.
double CpuMs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in parentheses may itself hold spaces or ')', so the fields are counted
    // from the last ')'; close + 2 skips the ") " after it.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    // After these eleven fields come utime and stime in clock ticks; for example 30 + 12 ticks at
    // 100 ticks a second give 420 ms.
    for (int i = 0; i < 11; ++i) // state .. cmajflt
        fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Spawns `argv` in `folder` with `env` added to this process's environment.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& folder,
            const std::vector<std::string>& env) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The strings the envp pointers point into live here and must outlive posix_spawn. The added
    // entries come first, and this process's own DISPLAY and QT_QPA_PLATFORM are left out, so they
    // can neither duplicate nor override the display passed in.
    std::vector<std::string> owned(env);
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            owned.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : owned)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With an empty folder the child starts in this process's current folder.
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    // args[0] is used as a path with no PATH search, so the program must be named by its path.
    const int err = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return err == 0 ? pid : -1;
}

// A private X server; its display number comes back through a pipe.
struct Xvfb {
    pid_t pid = -1;
    std::string display;

    bool Start() {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        // With -displayfd, Xvfb picks a free display number itself and writes it to the given
        // descriptor, which the child inherits.
        std::vector<std::string> argv{"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]),
                                      "-screen",       "0",          "1024x768x24",
                                      "-nolisten",     "tcp"};
        pid = Spawn(argv, "", {});
        // Once this end is closed, read sees end of file if Xvfb exits without writing a number.
        close(fds[1]);
        char buffer[32] = {};
        pollfd p{fds[0], POLLIN, 0};
        // Waits at most 10 s; a reply such as "1\n" becomes ":1". The zeroed buffer, read one byte
        // short, stays terminated for atoi.
        if (pid > 0 && poll(&p, 1, 10000) == 1 && read(fds[0], buffer, sizeof buffer - 1) > 0)
            display = ":" + std::to_string(std::atoi(buffer));
        close(fds[0]);
        return !display.empty();
    }
    // Stops and reaps the server, so each return from main after Start leaves no X server behind.
    ~Xvfb() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

std::string WindowName(xcb_connection_t* x, xcb_window_t window) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(x, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(x, cookie, nullptr);
    if (!reply)
        return {};
    std::string name(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<size_t>(xcb_get_property_value_length(reply)));
    // xcb hands back replies the caller must free.
    std::free(reply);
    return name;
}

// Waits until a top-level window named kTitle is mapped; its time, or none.
bool WaitForWindow(xcb_connection_t* x, Clock::time_point deadline, Clock::time_point& shown) {
    // Polling this descriptor sleeps until X sends something, at most 100 ms, so the deadline is
    // checked at least that often.
    const int fd = xcb_get_file_descriptor(x);
    while (Clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
            // The time is taken as the event is read, before the name query, so that round trip
            // does not count toward start-up.
            const auto now = Clock::now();
            // Masking the top bit also counts events delivered through SendEvent.
            const bool mapped = (event->response_type & ~0x80) == XCB_MAP_NOTIFY;
            const xcb_window_t window =
                mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
            std::free(event);
            if (mapped && WindowName(x, window) == kTitle) {
                shown = now;
                return true;
            }
        }
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 100);
    }
    return false;
}

// For an even count this takes the upper middle: of 10 sorted runs, the 6th smallest.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    const std::string program = argc > 2 ? argv[2] : CORVALEN_PROGRAM;

    Xvfb xvfb;
    if (!xvfb.Start()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    xcb_connection_t* x = xcb_connect(xvfb.display.c_str(), nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "cannot connect to %s\n", xvfb.display.c_str());
        return 1;
    }
    // The first screen's root; the substructure mask set on it brings a MapNotify for each
    // top-level window mapped.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    // Flushed so the mask is in place before the first program starts, and an early mapping is not
    // missed.
    xcb_flush(x);

    char folderTemplate[] = "/tmp/corvalen-startup-XXXXXX";
    const std::string folder = mkdtemp(folderTemplate);
    std::ofstream(folder + "/tamblix.ini", std::ios::binary)
        << "*** Do Not Modify This File ***\r\nAccount ID = startup\r\nRefresh Rate = 5\r\n";

    std::printf("%4s %14s %14s %10s\n", "run", "to window ms", "processor ms", "RSS KB");
    std::vector<double> startup, cpuToWindow, rss;
    for (int run = 1; run <= runs; ++run) {
        // Taken just before the spawn, so the figure includes exec and loading.
        const auto start = Clock::now();
        const pid_t pid = Spawn({program}, folder, {"DISPLAY=" + xvfb.display});
        if (pid < 0) {
            std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(errno));
            return 1;
        }
        Clock::time_point shown;
        const bool ok = WaitForWindow(x, start + std::chrono::seconds(20), shown);
        // Read before the pause below, so it covers start-up up to the window rather than the
        // running picture.
        const double cpu = CpuMs(pid);
        // The picture runs by now; what the program holds for the run.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const long kb = ResidentKb(pid);
        // Every run's program is stopped and reaped, even a failed one, so the next run starts
        // afresh and nothing is left running.
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        if (!ok) {
            std::fprintf(stderr, "run %d: no window within 20 s\n", run);
            return 1;
        }
        startup.push_back(std::chrono::duration<double, std::milli>(shown - start).count());
        cpuToWindow.push_back(cpu);
        rss.push_back(static_cast<double>(kb));
        std::printf("%4d %14.1f %14.0f %10ld\n", run, startup.back(), cpu, kb);
    }
    std::printf("\nexec to window shown: median %.1f ms, best %.1f, worst %.1f (%d runs)\n",
                Median(startup), *std::min_element(startup.begin(), startup.end()),
                *std::max_element(startup.begin(), startup.end()), runs);
    std::printf("processor time up to the window: median %.0f ms (tick %ld ms; the machine's "
                "load shows in the first figure, hardly in this one)\n",
                Median(cpuToWindow), 1000 / sysconf(_SC_CLK_TCK));
    std::printf("resident memory after start: median %.0f KB, least %.0f, most %.0f\n", Median(rss),
                *std::min_element(rss.begin(), rss.end()),
                *std::max_element(rss.begin(), rss.end()));
    std::remove((folder + "/tamblix.ini").c_str());
    rmdir(folder.c_str());
    xcb_disconnect(x);
    return 0;
}
