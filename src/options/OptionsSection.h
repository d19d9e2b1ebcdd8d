#pragma once

#include <QGroupBox>
#include <functional>
#include <string>
#include <vector>

class OptionsDialogLogic;

// One group of the Options dialog: its controls, and the values they move.
// A new group of options is a new section, listed in MakeOptionsSections.
class OptionsSection : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;
    // Values → controls, and which controls can be used.
    virtual void Load(const OptionsDialogLogic& logic) = 0;
    // Controls → values.
    virtual void Store(OptionsDialogLogic& logic) const = 0;
};

// What the sections need from outside the dialog.
struct OptionsSectionServices {
    std::string logFile;                 // the pass log of this work folder
    std::function<void()> openLogFolder; // shows its folder in the file manager
};

// The dialog's sections, in the order they appear.
std::vector<OptionsSection*> MakeOptionsSections(QWidget* parent,
                                                 const OptionsSectionServices& services);
