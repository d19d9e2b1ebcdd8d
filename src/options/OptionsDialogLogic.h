#pragma once

#include "options/Options.h"

#include <functional>
#include <string>

class IMessageBoxes;

// What the desktop offers that some options need, found when the dialog
// opens.
struct DesktopOffers {
    bool tray = true; // a system tray (StatusNotifierItem or XEmbed)
};

// The Options dialog without its widgets: the values it shows, which of
// them the user can change (and why not), and the OK step. The sections of
// the dialog move values between their controls and Values().
class OptionsDialogLogic {
public:
    OptionsDialogLogic(Options current, DesktopOffers offers);

    // The values in the dialog's controls.
    const Options& Values() const { return m_values; }
    Options& Values() { return m_values; }

    // Why the tray option cannot be changed here, or empty when it can.
    std::string TrayUnavailableReason() const;

    // The options the dialog gives back: the user's choices, except where
    // the desktop lacks what an option needs, whose value stays as it was.
    Options Result() const;

    // OK: checks the values, writes them to `path` (options.ini) and hands
    // them to `apply`, which puts them into effect and returns a fault to
    // tell, or empty. False when the dialog must stay open; the fault is then
    // shown in a box. A fault of `apply` is shown too, but the options are
    // saved and the dialog closes.
    bool OnOK(IMessageBoxes& boxes, const std::string& path,
              const std::function<std::string(const Options&)>& apply) const;

private:
    Options m_current;
    Options m_values;
    DesktopOffers m_offers;
};
