/*
 * Turns the record and the schedule into the tray's state and title, and tooltip lines in a fixed
 * order: countdown, failing since, last published and last failure. Empty lines are skipped.
 */
#include "unattended/TrayStatus.h"

#include "unattended/PublishingRecord.h"

#include <algorithm>

namespace {

std::string Countdown(const TrayStatus::Schedule& schedule) {
    if (schedule.passRunning)
        return "Publishing now...";
    if (!schedule.counting)
        return "Press Start to begin publishing.";
    // A negative count shows as 0. For example, 125 gives "Next capture in 2 min 5 s." and 45
    // gives "Next capture in 45 s."
    const int left = std::max(schedule.secondsLeft, 0);
    const std::string seconds = std::to_string(left % 60) + " s";
    return "Next capture in " + (left >= 60 ? std::to_string(left / 60) + " min " : "") + seconds +
           ".";
}

} // namespace

TrayStatus TrayStatus::Of(const PublishingRecord& record, const Schedule& schedule) {
    TrayStatus status;
    // A stopped schedule shows Waiting even while passes fail. A running one shows Publishing
    // until some pass has ended without publishing.
    if (!schedule.counting && !schedule.passRunning)
        status.state = State::Waiting;
    else if (record.AnyPassEnded() && !record.Publishing())
        status.state = State::Failing;
    else
        status.state = State::Publishing;
    switch (status.state) {
    case State::Waiting:
        status.title = "Corvalen Controller: waiting for Start";
        break;
    case State::Publishing:
        status.title = "Corvalen Controller: publishing";
        break;
    case State::Failing:
        status.title = "Corvalen Controller: publishing fails";
        break;
    }
    status.tooltip = Countdown(schedule);
    if (const std::string since = record.FailingSinceLine(); !since.empty())
        status.tooltip += "\n" + since;
    status.tooltip += "\n" + record.LastPublishedLine();
    if (const std::string failure = record.LastFailureLine(); !failure.empty())
        status.tooltip += "\n" + failure;
    return status;
}
