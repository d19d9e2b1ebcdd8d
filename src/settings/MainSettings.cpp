/*
 * Loads and saves the main window's settings record through the settings file in its folder. The
 * main video driver number is passed alongside, as a process-wide value shared through
 * VideoDriverNumbers.
 */
#include "settings/MainSettings.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsLayouts.h"
#include "settings/SettingsReader.h"

MainSettings::MainSettings(VideoDriverNumbers& values, std::string folder)
    : m_values(values)
    , m_folder(std::move(folder)) {}

void MainSettings::LoadSettings() {
    const std::string text = SettingsFile::Read(m_folder);
    // Read throws before this call when the file cannot be read, so the record is left untouched.
    ReadMainSettings(text, m_record, m_values.g_nVideoDriver);
}

void MainSettings::SaveSettings() {
    SettingsFile::WriteAtomically(m_folder, MainLayout(m_record, m_values.g_nVideoDriver));
}
