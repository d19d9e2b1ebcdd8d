/*
 * Declares the unattended-running section. It owns its controls as Qt children and keeps raw
 * pointers to them. The accessors hand those controls out without passing ownership, so the
 * pointers stay valid only as long as the section does.
 */
#pragma once

#include "options/OptionsSection.h"

class QCheckBox;
class QLabel;
class QPushButton;

// "Running unattended": start at login, Start by itself, the tray, the
// notification and the pass log.
class UnattendedSection : public OptionsSection {
    Q_OBJECT
public:
    UnattendedSection(QWidget* parent, const OptionsSectionServices& services);

    void Load(const OptionsDialogLogic& logic) override;
    void Store(OptionsDialogLogic& logic) const override;

    QCheckBox* startAtLogin() const { return m_startAtLogin; }
    QCheckBox* pressStart() const { return m_pressStart; }
    QCheckBox* trayIcon() const { return m_trayIcon; }
    QLabel* trayNote() const { return m_trayNote; }
    QCheckBox* notifyStopped() const { return m_notify; }
    QCheckBox* keepPassLog() const { return m_keepLog; }
    QPushButton* openLogFolder() const { return m_openLog; }

private:
    QCheckBox* m_startAtLogin;
    QCheckBox* m_pressStart;
    QCheckBox* m_trayIcon;
    QLabel* m_trayNote;
    QCheckBox* m_notify;
    QCheckBox* m_keepLog;
    QPushButton* m_openLog;
};
