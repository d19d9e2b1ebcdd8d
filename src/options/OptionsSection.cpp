/*
 * Builds the dialog's section list: one UnattendedSection, given the parent and the services.
 */
#include "options/OptionsSection.h"

#include "options/UnattendedSection.h"

std::vector<OptionsSection*> MakeOptionsSections(QWidget* parent,
                                                 const OptionsSectionServices& services) {
    return {new UnattendedSection(parent, services)};
}
