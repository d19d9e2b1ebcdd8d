#include "controls/LinkLauncher.h"

#include "controls/CommandLine.h"

#include <cerrno>

namespace LaunchCodes {

int FromErrno(int error) {
    switch (error) {
    case ENOENT:
        return kFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
        return kAccessDenied;
    case ENOMEM:
        return kNotEnoughMemory;
    case ENOEXEC:
        return kBadFormat;
    case ETXTBSY: // being written by someone else
        return kSharingViolation;
    default:
        return kOutOfResources;
    }
}

int FromOpener(const StartOutcome& outcome) {
    switch (outcome.state) {
    case StartOutcome::State::FailedToStart:
        // No xdg-open at all: nothing on this desktop opens addresses.
        return outcome.error == ENOENT ? kNoAssociation : FromErrno(outcome.error);
    case StartOutcome::State::Exited:
        switch (outcome.exitCode) {
        case 2: // the file does not exist
            return kFileNotFound;
        case 1: // it did not understand the address
        case 3: // no application for it
        case 4: // the application failed
            return kNoAssociation;
        case 5: // the file cannot be read
            return kAccessDenied;
        default:
            return kSuccess;
        }
    case StartOutcome::State::Running:
        return kSuccess;
    }
    return kSuccess;
}

} // namespace LaunchCodes

XdgLinkLauncher::XdgLinkLauncher()
    : XdgLinkLauncher(Options{}) {}

XdgLinkLauncher::XdgLinkLauncher(Options options)
    : m_ownStarter(std::make_unique<ProcessStarter>())
    , m_starter(*m_ownStarter)
    , m_classes()
    , m_options(std::move(options)) {}

XdgLinkLauncher::XdgLinkLauncher(IProcessStarter& starter, XdgClassRegistry classes,
                                 Options options)
    : m_starter(starter)
    , m_classes(std::move(classes))
    , m_options(std::move(options)) {}

XdgLinkLauncher::~XdgLinkLauncher() = default;

int XdgLinkLauncher::Launch(const std::string& address) {
    const int shell = ShellOpen(address);
    if (shell > 32)
        return shell;
    // The fallback: the default application for web pages, by its command.
    std::string type;
    if (m_classes.ReadClassDefault(".htm", type) != 0)
        return shell;
    std::string command;
    if (m_classes.ReadClassDefault(type + "\\shell\\open\\command", command) != 0)
        return shell;
    const std::optional<std::vector<std::string>> argv = CommandLine::ForAddress(command, address);
    if (!argv)
        return shell;
    return RunCommand(*argv);
}

int XdgLinkLauncher::ShellOpen(const std::string& address) {
    return LaunchCodes::FromOpener(
        m_starter.Start({m_options.opener, address}, m_options.earlyFailureMs));
}

int XdgLinkLauncher::RunCommand(const std::vector<std::string>& argv) {
    // Started, not awaited: a browser runs for as long as the user likes.
    const StartOutcome outcome = m_starter.Start(argv, 0);
    if (outcome.state == StartOutcome::State::FailedToStart)
        return LaunchCodes::FromErrno(outcome.error);
    return LaunchCodes::kSuccess;
}
