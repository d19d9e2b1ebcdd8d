// An identity file of the server's pool: its lines take any bytes, and the
// account that enrolment stores from them is the one the next start reads
// back from the settings file.
#include "FuzzCheck.h"
#include "enrol/IdentityFile.h"
#include "settings/SettingsLayouts.h"
#include "settings/SettingsReader.h"
#include "settings/SettingsRecord.h"

#include <string>

namespace {

void OneLineOfTheFile(const std::optional<std::string>& value, std::string_view text) {
    if (!value)
        return;
    FUZZ_CHECK(value->find('\n') == std::string::npos);
    FUZZ_CHECK(text.find(*value) != std::string_view::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = AsText(data, size);
    const IdentityFile::Identity identity = IdentityFile::Read(text);
    OneLineOfTheFile(identity.accountId, text);
    OneLineOfTheFile(identity.regCode, text);
    OneLineOfTheFile(identity.login, text);
    FUZZ_CHECK(identity.HasAccount() == (identity.accountId && !identity.accountId->empty()));

    SettingsRecord record;
    record.accountId = "Unregistered";
    record.heading = "My camera";
    IdentityFile::Apply(identity, record);
    FUZZ_CHECK(record.heading == "My camera");

    SettingsRecord stored;
    int16_t driver = 0;
    ReadMainSettings(MainLayout(record, 0), stored, driver);
    FUZZ_CHECK(stored.accountId == record.accountId);
    FUZZ_CHECK(stored.regCode == record.regCode);
    FUZZ_CHECK(stored.login == record.login);
    return 0;
}
