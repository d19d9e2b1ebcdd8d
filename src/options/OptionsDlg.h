#pragma once

#include "options/OptionsDialogLogic.h"
#include "options/OptionsSection.h"

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class IMessageBoxes;
class QDialogButtonBox;

// The Options dialog: the program's own options, in sections, with OK,
// Cancel and Help. OK checks the values and saves them in options.ini;
// they take effect at once. F1 and Help open the help file at the dialog's
// part.
class OptionsDlg : public QDialog {
    Q_OBJECT
public:
    struct Services {
        IMessageBoxes& boxes;
        std::string path = "options.ini";
        // Puts the saved options into effect; returns a fault to tell.
        std::function<std::string(const Options&)> apply;
        std::function<void(int helpId)> contextHelp;
        OptionsSectionServices sections;
    };

    OptionsDlg(QWidget* parent, OptionsDialogLogic logic, Services services);

    // The help context of the dialog, as dialog templates have theirs.
    static constexpr int kHelpId = 140;

    const std::vector<OptionsSection*>& Sections() const { return m_sections; }
    QDialogButtonBox* Buttons() const { return m_buttons; }
    const OptionsDialogLogic& Logic() const { return m_logic; }

public slots:
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Help();

    OptionsDialogLogic m_logic;
    Services m_services;
    std::vector<OptionsSection*> m_sections;
    QDialogButtonBox* m_buttons;
};
