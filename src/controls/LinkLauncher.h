#pragma once

#include "controls/XdgClasses.h"
#include "platform/ProcessStarter.h"

#include <memory>
#include <string>
#include <vector>

// Opens an address or a file in the desktop's application for it. The result
// is a launch code: above 32 for success, otherwise the code that the link
// label's error texts explain.
class ILinkLauncher {
public:
    virtual ~ILinkLauncher() = default;
    virtual int Launch(const std::string& address) = 0;
};

namespace LaunchCodes {
inline constexpr int kSuccess = 42;
inline constexpr int kOutOfResources = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kBadFormat = 11;
inline constexpr int kSharingViolation = 26;
inline constexpr int kNoAssociation = 31;

// What xdg-open's outcome means as a launch code. Its early exit codes 1 to
// 5 are failures; anything else, a browser still running among it, is
// success.
int FromOpener(const StartOutcome& outcome);
// What a program that could not be started means as a launch code.
int FromErrno(int error);
} // namespace LaunchCodes

// The desktop's way: xdg-open first, started without a shell and given a
// short time to fail; when it does, the default application for web pages
// (from the XDG associations) is started with the address as its last
// argument.
class XdgLinkLauncher : public ILinkLauncher {
public:
    struct Options {
        std::string opener = "xdg-open";
        int earlyFailureMs = 2000; // how long xdg-open may take to fail
    };

    // The desktop's own associations and processes.
    XdgLinkLauncher();
    explicit XdgLinkLauncher(Options options);
    XdgLinkLauncher(IProcessStarter& starter, XdgClassRegistry classes, Options options);
    ~XdgLinkLauncher() override;

    int Launch(const std::string& address) override;

private:
    int ShellOpen(const std::string& address);
    int RunCommand(const std::vector<std::string>& argv);

    std::unique_ptr<IProcessStarter> m_ownStarter;
    IProcessStarter& m_starter;
    XdgClassRegistry m_classes;
    Options m_options;
};
