/*
 * Keeps the options as opened and as edited; Result merges the two, and OnOK checks, writes and
 * applies that result, stopping at the first step that fails.
 */
#include "options/OptionsDialogLogic.h"

#include "options/OptionsFile.h"
#include "platform/FileError.h"
#include "platform/MessageBoxes.h"

// Members initialise in declaration order, so m_current copies `current` before m_values moves
// from it.
OptionsDialogLogic::OptionsDialogLogic(Options current, DesktopOffers offers)
    : m_current(current)
    , m_values(std::move(current))
    , m_offers(offers) {}

std::string OptionsDialogLogic::TrayUnavailableReason() const {
    if (m_offers.tray)
        return {};
    return "This desktop has no system tray (on GNOME, the AppIndicator extension adds one).";
}

Options OptionsDialogLogic::Result() const {
    Options result = m_values;
    // Without a tray the control cannot be changed, so the value the dialog opened with is kept
    // whatever the control holds.
    if (!m_offers.tray)
        result.trayIcon = m_current.trayIcon;
    return result;
}

bool OptionsDialogLogic::OnOK(IMessageBoxes& boxes, const std::string& path,
                              const std::function<std::string(const Options&)>& apply) const {
    const Options result = Result();
    // Check covers only the text options; two faults read "These options cannot be saved: A; B."
    if (const std::vector<std::string> faults = OptionsFile::Check(result); !faults.empty()) {
        std::string text = "These options cannot be saved: ";
        for (size_t i = 0; i < faults.size(); ++i)
            text += (i ? "; " : "") + faults[i];
        boxes.Show(text + ".", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    try {
        OptionsFile::Write(result, path);
    } catch (const FileError& e) {
        boxes.Show(e.what(), MB_OK | MB_ICONSTOP);
        return false;
    }
    if (apply)
        if (const std::string fault = apply(result); !fault.empty())
            boxes.Show(fault, MB_OK | MB_ICONEXCLAMATION);
    return true;
}
