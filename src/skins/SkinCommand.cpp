#include "skins/SkinCommand.h"

void SkinCommand::OnSkin() {
    std::string& skinFile = m_settings.Record().skinFile;
    const std::string before = skinFile;
    if (const auto chosen = m_chooser.OpenFile("Skin Files (*.skn)", "*.skn"))
        skinFile = *chosen;
    try {
        m_form.SetSkinFile(skinFile);
    } catch (...) {
        // The form kept the skin it had; so does the record, or the next
        // pass would save a choice that was never applied.
        skinFile = before;
        throw;
    }
    m_bind();
    m_settings.SaveSettings();
}
