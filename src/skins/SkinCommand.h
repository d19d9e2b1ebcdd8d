#pragma once

#include "platform/FileChooser.h"
#include "settings/SettingsRecord.h"
#include "skins/SkinWrappers.h"

#include <functional>

// The Skin command. The chooser offers skin files; a file picked replaces the
// settings record's skin file by its full path. Then, whether the user
// picked or cancelled, the record's skin file goes to the form, the skin
// controls are bound again and the settings are saved. Errors pass on: the
// button's event dispatch drops them, so a skin file that fails leaves the
// look, and the record's skin file, as they were, without a message.
class SkinCommand {
public:
    SkinCommand(IFileChooser& chooser, IMainSettings& settings, CSkinForm& form,
                std::function<void()> bindSkinControls)
        : m_chooser(chooser)
        , m_settings(settings)
        , m_form(form)
        , m_bind(std::move(bindSkinControls)) {}

    void OnSkin();

private:
    IFileChooser& m_chooser;
    IMainSettings& m_settings;
    CSkinForm& m_form;
    std::function<void()> m_bind;
};
