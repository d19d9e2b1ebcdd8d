// An identity file of the server's pool: its lines take any bytes; what
// enrolment claims from them is a plain account name (nothing that leaves the
// folder, carries a second FTP command or is the placeholder) with short
// values, and it is the account that the next start reads back from the
// settings file.
#include "FuzzCheck.h"
#include "enrol/IdentityFile.h"
#include "settings/AccountName.h"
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

bool ShortText(const std::optional<std::string>& value) {
    if (!value)
        return true;
    for (char c : *value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return value->size() <= IdentityFile::kMaxValueLength;
}

void ClaimedIsPlain(const IdentityFile::Identity& identity) {
    FUZZ_CHECK(AccountName::WhyNotPlain(identity.accountId.value_or("")).empty() ==
               AccountName::IsPlain(identity.accountId.value_or("")));
    if (!identity.IsClaimable())
        return;
    const std::string& id = *identity.accountId;
    FUZZ_CHECK(!id.empty() && id.size() <= AccountName::kMaxLength);
    FUZZ_CHECK(id.front() != '.' && id != AccountName::kPlaceholder);
    for (char c : id)
        FUZZ_CHECK((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '_' || c == '-' || c == '.');
    FUZZ_CHECK(ShortText(identity.regCode) && ShortText(identity.login));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = AsText(data, size);
    const IdentityFile::Identity identity = IdentityFile::Read(text);
    OneLineOfTheFile(identity.accountId, text);
    OneLineOfTheFile(identity.regCode, text);
    OneLineOfTheFile(identity.login, text);
    ClaimedIsPlain(identity);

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
    // A claimed identity keeps the settings file far within what its reader
    // takes.
    if (identity.IsClaimable())
        FUZZ_CHECK(MainLayout(record, 0).size() < 1024);
    return 0;
}
