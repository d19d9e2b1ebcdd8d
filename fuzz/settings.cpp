// The settings file, which users edit by hand: both readers take any bytes,
// and whatever a reader took survives a save in its layout and a second read,
// so that a pass or the Setup dialog never changes a setting by rewriting it.
#include "FuzzCheck.h"
#include "settings/SettingsLayouts.h"
#include "settings/SettingsReader.h"

namespace {

void MainReadSurvivesASave(std::string_view text) {
    SettingsRecord record;
    int16_t driver = 0;
    ReadMainSettings(text, record, driver);

    SettingsRecord again;
    int16_t againDriver = 0;
    ReadMainSettings(MainLayout(record, driver), again, againDriver);
    // The layout leaves the password out; the IP line is written, never read.
    again.password = record.password;
    again.ipText = record.ipText;
    FUZZ_CHECK(again == record);
    FUZZ_CHECK(againDriver == driver);
}

void SetupReadSurvivesASave(std::string_view text) {
    SetupRecord record;
    int32_t driver = 0;
    ReadSetupSettings(text, record, driver);

    SetupRecord again;
    int32_t againDriver = 0;
    ReadSetupSettings(SetupLayout(record, driver), again, againDriver);
    again.password = record.password;
    FUZZ_CHECK(again == record);
    FUZZ_CHECK(againDriver == driver);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = AsText(data, size);
    MainReadSurvivesASave(text);
    SetupReadSurvivesASave(text);
    return 0;
}
