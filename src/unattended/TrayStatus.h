#pragma once

#include <string>

class PublishingRecord;

// What the tray icon shows: one of three states, and a tooltip that gives
// the countdown, the time of the last publication and the cause of the last
// failure.
struct TrayStatus {
    enum class State {
        Waiting,    // Start has not been pressed, or the countdown is stopped
        Publishing, // the last pass published the picture (or none has ended yet)
        Failing,    // the last pass did not publish it
    };

    // Where the schedule stands.
    struct Schedule {
        bool counting = false; // the countdown runs
        bool passRunning = false;
        int secondsLeft = 0; // until the next pass
    };

    State state = State::Waiting;
    std::string title;   // "Corvalen Controller: publishing"
    std::string tooltip; // the lines under it

    static TrayStatus Of(const PublishingRecord& record, const Schedule& schedule);

    bool operator==(const TrayStatus&) const = default;
};
