// The identity lines of a pool file, the pool file's name from a drawn
// number, and the texts and address enrolment shows.

#include "enrol/EnrolTexts.h"
#include "enrol/IdentityFile.h"
#include "platform/Random.h"
#include "settings/SettingsRecord.h"

#include <gmock/gmock.h>
#include <set>

namespace {

using IdentityFile::Identity;
using Opt = std::optional<std::string>;

struct LinesCase {
    const char* name;
    std::string text;
    Identity identity;
};

// Each case parses the whole text and compares all three optional fields.
class IdentityLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(IdentityLines, AreReadByteForByteFromTheStartOfTheLine) {
    EXPECT_EQ(IdentityFile::Read(GetParam().text), GetParam().identity);
}

// A value starts at a fixed offset after the key: "NewUID =cam7" loses its "c", and "NewUID ="
// with nothing after it gives an empty value. Keys must match in case, with no indent and with a
// space before "=".
INSTANTIATE_TEST_SUITE_P(
    Identity, IdentityLines,
    ::testing::Values(
        LinesCase{"AllThree",
                  "NewUID = cam7\nNewRegID = R-7\nNewLogin = guest7\n",
                  {"cam7", "R-7", "guest7"}},
        LinesCase{"CrLfEndsLeaveNoCr",
                  "NewUID = cam7\r\nNewRegID = R-7\r\nNewLogin = guest7\r\n",
                  {"cam7", "R-7", "guest7"}},
        LinesCase{"NoFinalLineEnd", "NewLogin = guest7", {Opt(), Opt(), "guest7"}},
        LinesCase{
            "NoSpaceAfterEqualsLosesTheFirstCharacter", "NewUID =cam7\r\n", {"am7", Opt(), Opt()}},
        LinesCase{"NoSpaceBeforeEqualsIsNoKey", "NewUID= cam7\r\nNewLogin=guest7\r\n", {}},
        LinesCase{"KeyRepeatedLastWins",
                  "NewUID = first\r\nNewUID = second\r\n",
                  {"second", Opt(), Opt()}},
        LinesCase{"KeyWithoutValueIsEmpty", "NewUID =\r\nNewRegID = \r\n", {"", "", Opt()}},
        LinesCase{"CaseAndIndentMatter", "newuid = a\r\n NewUID = b\r\nNEWLOGIN = c\r\n", {}},
        LinesCase{"OtherLinesIgnored",
                  "[Corvalen]\r\nRefresh Rate = 5\r\nNewUIDX = x\r\nNewUID = cam7\r\n",
                  {"cam7", Opt(), Opt()}},
        LinesCase{"EmptyFile", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the account ID is needed: it must be present and not empty, while the registration code and
// login may be missing.
TEST(Identity, AnAccountNeedsANonEmptyId) {
    EXPECT_TRUE(Identity({"cam7", Opt(), Opt()}).IsClaimable());
    EXPECT_FALSE(Identity({"", "R", "g"}).IsClaimable());
    EXPECT_FALSE(Identity({Opt(), "R", "g"}).IsClaimable());
}

// A present field overwrites, an absent one keeps the old value, and a present but empty one
// clears it. Heading is never touched.
TEST(Identity, AbsentKeysLeaveTheirFields) {
    SettingsRecord record;
    record.accountId = "Unregistered";
    record.regCode = "old";
    record.login = "old-login";
    record.heading = "My camera";
    // The login is present but empty, so it clears the old login.
    IdentityFile::Apply({"cam7", Opt(), ""}, record);
    EXPECT_EQ(record.accountId, "cam7");
    EXPECT_EQ(record.regCode, "old");
    EXPECT_EQ(record.login, "");
    EXPECT_EQ(record.heading, "My camera");
}

struct DrawCase {
    const char* name;
    int drawn;
    std::string file;
};

class PoolFileName : public ::testing::TestWithParam<DrawCase> {};

// One- and two-digit draws are used whole; longer draws keep their first two digits, so 450 gives
// 45, 100 gives 10 and 32767 gives 32.
TEST_P(PoolFileName, TakesTheFirstTwoDigitsOfTheDrawnNumber) {
    EXPECT_EQ(IdentityFile::NameFor(GetParam().drawn), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Identity, PoolFileName,
                         ::testing::Values(DrawCase{"Seven", 7, "newUID7.ini"},
                                           DrawCase{"Zero", 0, "newUID0.ini"},
                                           DrawCase{"TwoDigits", 99, "newUID99.ini"},
                                           DrawCase{"FourHundredFifty", 450, "newUID45.ini"},
                                           DrawCase{"Hundred", 100, "newUID10.ini"},
                                           DrawCase{"Largest", 32767, "newUID32.ini"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sixty seeds, one apart, each give a fresh generator; the test counts how many different pool
// names are drawn first.
TEST(Identity, UsersStartingSecondsApartDrawDifferentPoolFilesFirst) {
    std::set<std::string> first;
    for (uint32_t t = 1714564800; t < 1714564800 + 60; ++t) {
        CRandom r;
        r.Seed(t);
        first.insert(IdentityFile::NameFor(r.Next()));
    }
    // A minute of starts spreads over the pool, not onto one name.
    EXPECT_GT(first.size(), 30u);
}

// The box texts must stay exactly the same, down to spaces and newlines.
TEST(EnrolTexts, TheBoxesSayWhatTheyAlwaysSaid) {
    EXPECT_EQ(EnrolTexts::Welcome("corvalen.com"),
              "Welcome to Corvalen\n\nClick OK to automatically create a FREE page for you at "
              "corvalen.com\nand send the first image to your page");
    EXPECT_EQ(EnrolTexts::AccountCreated("corvalen.com", "guest7"),
              " A new account has been created for you at corvalen.com\nYour temporary login "
              "is: \nguest7\nYou must now choose a real Login Name & Password   Click OK to "
              "continue...\n\n");
    EXPECT_STREQ(EnrolTexts::kGiveUp, "Unable to get ID, please try again later.");
}

struct AddressCase {
    const char* name;
    std::string login;
    std::string password;
    std::string query;
};

class SignUpAddress : public ::testing::TestWithParam<AddressCase> {};

// The query is appended to the base address after "newuser.asp?".
TEST_P(SignUpAddress, EncodesTheLoginAndThePassword) {
    EXPECT_EQ(EnrolTexts::SignUpAddress("http://www.corvalen.com/", GetParam().login,
                                        GetParam().password),
              "http://www.corvalen.com/newuser.asp?" + GetParam().query);
}

// Unreserved characters stay as they are. "&", "=", "+", "#", "%" and space are percent-encoded
// with uppercase hex, and an eight-bit byte is encoded as its own value, not converted to another
// character encoding first.
INSTANTIATE_TEST_SUITE_P(
    EnrolTexts, SignUpAddress,
    ::testing::Values(
        AddressCase{"Plain", "guest7", "482", "ZoneName=guest7&Password=482"},
        AddressCase{"Unreserved", "a-b_c.d~e", "482", "ZoneName=a-b_c.d~e&Password=482"},
        AddressCase{"Space", "my cam", "482", "ZoneName=my%20cam&Password=482"},
        AddressCase{"AmpersandAndEquals", "a&Password=0", "482",
                    "ZoneName=a%26Password%3D0&Password=482"},
        AddressCase{"PlusHashPercent", "a+b#c%41", "4 2", "ZoneName=a%2Bb%23c%2541&Password=4%202"},
        AddressCase{"EightBitBytesAsTheyAre", "caf\xe9", "482", "ZoneName=caf%E9&Password=482"},
        AddressCase{"Empty", "", "", "ZoneName=&Password="}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
