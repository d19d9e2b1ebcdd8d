/*
 * Tests the pure text readers with no file involved. ReadMainSettings and ReadSetupSettings are
 * checked on how a line must begin with a key to match and where its value starts, how each copy
 * converts numeric fields, and rules for whole texts. ForEachSettingsValue is checked on the order
 * in which it reports keys. BothCopies feeds one text to both readers after filling every field
 * with a marker, so each test can tell which fields a text set.
 */
#include "settings/SettingsReader.h"

#include <gmock/gmock.h>
#include <optional>
#include <string>

namespace {

// The marker put in text fields before reading; numeric fields get -9 instead.
const char* const kUntouched = "(before)";

// Reads `text` into both copies, after filling every text field with a marker
// so that a field the text does not set can be told from one set to "".
struct BothCopies {
    SettingsRecord main;
    int16_t mainDriver = -9;
    SetupRecord setup;
    int32_t setupDriver = -9;

    explicit BothCopies(const std::string& text) {
        // The Main copy's text fields, including ipText, which only it has.
        for (std::string* f :
             {&main.accountId, &main.regCode, &main.refreshRate, &main.imageFile, &main.skinFile,
              &main.heading, &main.pageText, &main.login, &main.password, &main.ipText})
            *f = kUntouched;
        // The Setup copy has no refreshRate or ipText text field; it keeps refreshMinutes as a
        // number instead.
        for (std::string* f : {&setup.accountId, &setup.regCode, &setup.imageFile, &setup.skinFile,
                               &setup.heading, &setup.pageText, &setup.login, &setup.password})
            *f = kUntouched;
        main.category = -9;
        setup.category = -9;
        setup.refreshMinutes = -9;
        // Both readers parse the same text independently, into separate records and driver
        // numbers.
        ReadMainSettings(text, main, mainDriver);
        ReadSetupSettings(text, setup, setupDriver);
    }
};

// ---- Column arithmetic, for every text key --------------------------------

struct TextKey {
    const char* name;
    const char* key;
    std::string SettingsRecord::*mainField;
    std::string SetupRecord::*setupField; // null: the Setup copy converts it
};

// Refresh Rate has no Setup text field, so ColumnArithmetic checks that key only in the Main copy.
const TextKey kTextKeys[] = {
    {"AccountId", "Account ID =", &SettingsRecord::accountId, &SetupRecord::accountId},
    {"RegCode", "Reg Code =", &SettingsRecord::regCode, &SetupRecord::regCode},
    {"RefreshRate", "Refresh Rate =", &SettingsRecord::refreshRate, nullptr},
    {"File1", "File 1 =", &SettingsRecord::imageFile, &SetupRecord::imageFile},
    {"Heading", "Heading =", &SettingsRecord::heading, &SetupRecord::heading},
    {"PageText", "Page Text =", &SettingsRecord::pageText, &SetupRecord::pageText},
    {"Skin", "Skin =", &SettingsRecord::skinFile, &SetupRecord::skinFile},
    {"Login", "Login =", &SettingsRecord::login, &SetupRecord::login},
    // The password is read into both copies, though neither writes it.
    {"Passwd", "Passwd =", &SettingsRecord::password, &SetupRecord::password},
};

struct Column {
    const char* name;
    std::string (*line)(const std::string& key);
    std::optional<std::string> value; // nothing: the field keeps its value
};

// Lowers ASCII letters only; used to build a key in the wrong case.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The value starts one character past the "=", whatever that character is. For "Account ID =",
// which is 12 characters long, the value starts at index 13, so "Account ID =v 1" drops the "v".
// Trailing blanks and a lone CR stay in the value. A key in the wrong case, cut short or not at
// the start of the line does not match.
const Column kColumns[] = {
    {"OneBlank", [](const std::string& k) { return k + " v 1"; }, "v 1"},
    {"NoBlankLosesFirstCharacter", [](const std::string& k) { return k + "v 1"; }, " 1"},
    {"TwoBlanksKeepOne", [](const std::string& k) { return k + "  v 1"; }, " v 1"},
    {"BareKey", [](const std::string& k) { return k; }, ""},
    {"KeyAndBlank", [](const std::string& k) { return k + " "; }, ""},
    {"TrailingBlanksKept", [](const std::string& k) { return k + " v  "; }, "v  "},
    {"LoneCrStaysInValue", [](const std::string& k) { return k + " a\rb"; }, "a\rb"},
    {"WrongCase", [](const std::string& k) { return Lower(k) + " v"; }, std::nullopt},
    {"LeadingBlank", [](const std::string& k) { return " " + k + " v"; }, std::nullopt},
    {"KeyCutShort", [](const std::string& k) { return k.substr(0, k.size() - 1) + " v"; },
     std::nullopt},
};

// Every text key is crossed with every column case.
class ColumnArithmetic : public ::testing::TestWithParam<std::tuple<TextKey, Column>> {};

TEST_P(ColumnArithmetic, BothReaders) {
    const auto& [key, column] = GetParam();
    // A leading non-key line shows that lines which match no key are skipped.
    const BothCopies read("banner\r\n" + column.line(key.key) + "\r\n");
    // A column case with no value means the field must still hold the marker.
    const std::string expected = column.value.value_or(kUntouched);
    EXPECT_EQ(read.main.*key.mainField, expected);
    if (key.setupField) {
        EXPECT_EQ(read.setup.*key.setupField, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(TextKeys, ColumnArithmetic,
                         ::testing::Combine(::testing::ValuesIn(kTextKeys),
                                            ::testing::ValuesIn(kColumns)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// ---- Numeric fields ---------------------------------------------------------

struct Numeric {
    const char* name;
    std::string text;
    int32_t mainCategory;
    int16_t mainDriver;
    std::string mainRefresh;
    int32_t setupCategory;
    int32_t setupDriver;
    int32_t setupRefresh;
};

// The Main driver is 16-bit and keeps only the low 16 bits: 70000 - 65536 = 4464, 32768 gives
// -32768, and -32769 gives 32767. An overflowing number first saturates to 2147483647, whose low
// 16 bits give -1. The Setup driver keeps the full 32-bit value. Category parsing skips leading
// blanks and tabs, takes a sign, stops at the first non-digit, gives 0 when there are no digits,
// and saturates on overflow. Main keeps Refresh Rate as text, while Setup converts it.
const Numeric kNumerics[] = {
    {"DriverLargest16Bit", "VFW Driver = 32767", -9, 32767, kUntouched, -9, 32767, -9},
    {"DriverOnePastWrapsToMostNegative", "VFW Driver = 32768", -9, -32768, kUntouched, -9, 32768,
     -9},
    {"DriverOneBelowWrapsToLargest", "VFW Driver = -32769", -9, 32767, kUntouched, -9, -32769, -9},
    {"DriverKeepsLow16Bits", "VFW Driver = 70000", -9, 4464, kUntouched, -9, 70000, -9},
    {"DriverOverflowSaturatesFirst", "VFW Driver = 99999999999", -9, -1, kUntouched, -9, 2147483647,
     -9},
    {"DriverWithoutDigitsIsZero", "VFW Driver = x1", -9, 0, kUntouched, -9, 0, -9},
    {"CategoryDigitsThenLetters", "Category = 12abc", 12, -9, kUntouched, 12, -9, -9},
    {"CategoryNoDigits", "Category = abc", 0, -9, kUntouched, 0, -9, -9},
    {"CategoryBlanksAndSign", "Category =  \t-7", -7, -9, kUntouched, -7, -9, -9},
    {"CategoryPlusSign", "Category = +3", 3, -9, kUntouched, 3, -9, -9},
    {"CategoryEmpty", "Category =", 0, -9, kUntouched, 0, -9, -9},
    {"CategoryOverflowSaturates", "Category = -99999999999", INT32_MIN, -9, kUntouched, INT32_MIN,
     -9, -9},
    {"RefreshDigitsThenLetters", "Refresh Rate = 5abc", -9, -9, "5abc", -9, -9, 5},
    {"RefreshEmpty", "Refresh Rate = ", -9, -9, "", -9, -9, 0},
    {"RefreshNegative", "Refresh Rate = -4", -9, -9, "-4", -9, -9, -4},
};

class NumericFields : public ::testing::TestWithParam<Numeric> {};

// Each row's text sets one field, so every other numeric field must still hold -9.
TEST_P(NumericFields, EachCopyConvertsItsOwnWay) {
    const Numeric& c = GetParam();
    const BothCopies read(c.text + "\r\n");
    EXPECT_EQ(read.main.category, c.mainCategory);
    EXPECT_EQ(read.mainDriver, c.mainDriver);
    EXPECT_EQ(read.main.refreshRate, c.mainRefresh);
    EXPECT_EQ(read.setup.category, c.setupCategory);
    EXPECT_EQ(read.setupDriver, c.setupDriver);
    EXPECT_EQ(read.setup.refreshMinutes, c.setupRefresh);
}

INSTANTIATE_TEST_SUITE_P(Values, NumericFields, ::testing::ValuesIn(kNumerics),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Whole texts --------------------------------------------------------------

TEST(SettingsText, LastLineOfAKeyWins) {
    // Later lines override earlier ones, both for text fields and for the driver number.
    const BothCopies read("Account ID = first\r\nLogin = ann\r\nAccount ID = second\r\n"
                          "VFW Driver = 3\r\nVFW Driver = 4\r\n");
    EXPECT_EQ(read.main.accountId, "second");
    EXPECT_EQ(read.setup.accountId, "second");
    EXPECT_EQ(read.mainDriver, 4);
    EXPECT_EQ(read.setupDriver, 4);
}

TEST(SettingsText, LineEndsDoNotMatter) {
    const std::string crlf = "Account ID = cv1\r\nLogin = ann\r\n";
    const std::string lf = "Account ID = cv1\nLogin = ann\n";
    const std::string noFinalBreak = "Account ID = cv1\r\nLogin = ann";
    // CRLF, bare LF and a missing final break must all give the same values.
    for (const std::string& text : {crlf, lf, noFinalBreak}) {
        const BothCopies read(text);
        EXPECT_EQ(read.main.accountId, "cv1");
        EXPECT_EQ(read.main.login, "ann");
        EXPECT_EQ(read.setup.login, "ann");
    }
}

TEST(SettingsText, EmptyTextChangesNothing) {
    const BothCopies read("");
    EXPECT_EQ(read.main.accountId, kUntouched);
    EXPECT_EQ(read.main.category, -9);
    EXPECT_EQ(read.mainDriver, -9);
    EXPECT_EQ(read.setup.refreshMinutes, -9);
    EXPECT_EQ(read.setupDriver, -9);
}

// The banner and the IP and Message lines are written but never read, so the Main record must
// equal one that read nothing.
TEST(SettingsText, WrittenOnlyLinesAndBannersAreNotRead) {
    const BothCopies read("*** Do Not Modify This File ***\r\n*\r\n\r\n***\r\n"
                          "IP = 10.0.0.1\r\nMessage 1 = Welcome to Corvalen\r\n");
    EXPECT_EQ(read.main.ipText, kUntouched);
    EXPECT_EQ(read.main, [] {
        // Reading an empty text gives a record that holds only the markers.
        SettingsRecord r = BothCopies("").main;
        return r;
    }());
}

TEST(SettingsText, KeysAreReportedInFileOrder) {
    std::vector<std::pair<SettingsKey, std::string>> seen;
    // Every matching line is reported in file order, repeats included, and non-key lines are
    // skipped. "Login =x" gives "" because the character right after "=" is dropped.
    ForEachSettingsValue("Skin = a\nnoise\nSkin = b\nLogin =x",
                         [&](SettingsKey k, auto v) { seen.emplace_back(k, std::string(v)); });
    using P = std::pair<SettingsKey, std::string>;
    EXPECT_THAT(seen, ::testing::ElementsAre(P{SettingsKey::Skin, "a"}, P{SettingsKey::Skin, "b"},
                                             P{SettingsKey::Login, ""}));
}

} // namespace
