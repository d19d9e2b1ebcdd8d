#pragma once

#include "CorvalenConfig.h"
#include "enrol/IdentityFile.h"

#include <functional>
#include <optional>
#include <string>

class CFtpClient;
class IClock;
class ILinkTarget;
class IMainSettings;
class IMessageBoxes;
class IRandom;
class IStatusLine;
struct EnrolValues;

// First-start enrolment: a user without an account claims one of the
// ready-made identity files of the server's pool. A file is claimed by
// deleting it on the server, so that of several users who drew the same
// file, only the one whose delete succeeds has it. The claimed identity goes
// into the settings, the user is told the temporary login, and the sign-up
// page opens in the browser.
//
// Only what was received and checked is claimed: a download that fails (the
// file transfer component takes at most the 1 MiB that the reader does), or
// a file whose account is no plain name (IdentityFile::Identity::IsClaimable),
// is left on the server and the attempt counts as failed. At most 50
// attempts run in a process; then enrolment gives up and the window ends.
class Enrolment {
public:
    struct Parts {
        CFtpClient& ftp;
        IMainSettings& settings;
        IStatusLine& status;
        IMessageBoxes& boxes;
        ILinkTarget& link; // opens the sign-up page
        IRandom& random;
        const IClock& clock;
        EnrolValues& values;
        std::function<void()> endWindow; // ends the main window with the cancel result
        std::string webAddress;          // the service's web address, ending in "/"
        std::string host = CORVALEN_SERVICE_HOST;
        std::string domain = CORVALEN_SERVICE_DOMAIN;
        std::string tempPassword = CORVALEN_TEMP_PASSWORD;
        std::string folder = "."; // where the identity file lands as "Corv2.ini"
    };

    explicit Enrolment(Parts parts);

    // Start's enrolment branch: the welcome box, the generator seeded from
    // the time, EnrolAccount. Returns whether Start may go on to its pass.
    bool RunStartBranch();

    // Attempts to claim an identity until one is claimed (true) or the run's
    // attempts are used up (false: the give-up box has been shown and the
    // window is ending). Raises what the settings file or a transfer call
    // raises; nothing has been claimed then unless the settings say so.
    bool EnrolAccount();

    static constexpr int kMaxAttempts = 50;
    static constexpr const char* kLocalFile = "Corv2.ini";

private:
    // One attempt; the identity it claimed, if any.
    std::optional<IdentityFile::Identity> TryClaim();
    void Store(const IdentityFile::Identity& identity);
    void GiveUp();

    Parts m_parts;
};
