#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// What a server allows, learnt by trying, so that later sends do not pay
// the failing round trips again.
struct ServerHabits {
    enum class Known : unsigned char { Unknown, Yes, No };

    std::atomic<Known> takesUploads{Known::Unknown};        // some STOR has worked
    std::atomic<Known> takesTemporaryNames{Known::Unknown}; // STOR under a name of our own
    std::atomic<Known> renames{Known::Unknown};             // RNFR and RNTO at all
    std::atomic<Known> renamesOver{Known::Unknown};         // RNTO onto an existing name
    std::atomic<Known> overwrites{Known::Unknown}; // STOR onto an existing name replaces it
    std::atomic<Known> deletes{Known::Unknown};
};

// The habits of every server met, by host and port. One book serves every
// file transfer component of a run, so what a connection learnt outlives it.
class ServerHabitsBook {
public:
    std::shared_ptr<ServerHabits> For(const std::string& host, int port) {
        std::lock_guard lock(m_mutex);
        auto& habits = m_servers[host + ":" + std::to_string(port)];
        if (!habits)
            habits = std::make_shared<ServerHabits>();
        return habits;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<ServerHabits>> m_servers;
};
