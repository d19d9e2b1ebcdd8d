/*
 * Checks how the capture interval is worked out. ServerParams takes the text after the first
 * fifteen characters of the last line starting with "Refresh" in a "Corv2.ini" text or file.
 * IntervalSeconds combines that value with the user's refresh rate into seconds. The parameterized
 * cases pin the edge rules: a case-sensitive line start, the last line winning, atoi-style
 * reading, the five-minute default, the one-day cap on the server value and saturation at
 * INT32_MAX.
 */
#include "OddFiles.h"
#include "TestDir.h"
#include "capture/IntervalRule.h"
#include "capture/ServerParams.h"

#include <gtest/gtest.h>

namespace {

// One parsing case; its name becomes the generated test-name suffix, so it must be a valid
// identifier.
struct RefreshCase {
    const char* name;
    std::string text; // the whole "Corv2.ini"
    std::string expected;
};

class RefreshLine : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(RefreshLine, GivesTheServerValue) {
    EXPECT_EQ(ServerParams::RefreshValue(GetParam().text), GetParam().expected);
}

// A qualifying line begins with "Refresh" at its first character, and its value is everything past
// character fifteen. "Refresh Rate = " is exactly fifteen characters, so "Refresh Rate = 9" gives
// "9" and any shorter line gives "". Lines split on LF, and a CR just before it is dropped, so a
// CR with no LF after it stays in the value.
INSTANTIATE_TEST_SUITE_P(
    ServerParams, RefreshLine,
    ::testing::Values(
        RefreshCase{"Usual", "Refresh Rate = 7\r\n", "7"},
        RefreshCase{"WithoutLineEnd", "Refresh Rate = 12", "12"}, RefreshCase{"EmptyFile", "", ""},
        RefreshCase{"NoRefreshLine", "NewUID = abc\r\nOther = 3\r\n", ""},
        RefreshCase{"BareRefresh", "Refresh\r\n", ""},
        RefreshCase{"LowerCaseDoesNotQualify", "refresh Rate = 7\r\n", ""},
        RefreshCase{"FifteenCharactersIsEmpty", "Refresh Rate = \r\n", ""},
        RefreshCase{"SixteenCharactersIsOneCharacter", "Refresh Rate = 9\r\n", "9"},
        RefreshCase{"ValueIsAfterFifteenWhateverTheyAre", "RefreshXXXXXXXX42 min\r\n", "42 min"},
        RefreshCase{"LastLineWins", "Refresh Rate = 7\r\nRefresh Rate = 9\r\n", "9"},
        RefreshCase{"LastLineWinsEvenWhenEmpty", "Refresh Rate = 7\r\nRefresh\r\n", ""},
        RefreshCase{"LinesAroundIt", "NewUID = cam9\r\nRefresh Rate = 10\r\nEnd\r\n", "10"},
        RefreshCase{"LfOnly", "A\nRefresh Rate = 8\nB\n", "8"},
        RefreshCase{"LoneCrStaysInTheLine", "Refresh Rate = 8\r", "8\r"},
        RefreshCase{"IndentedDoesNotQualify", " Refresh Rate = 7\r\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadRefreshValue, ReadsTheLocalFile) {
    ScopedTestDir dir;
    dir.Write("Corv2.ini", "Refresh Rate = 15\r\n");
    EXPECT_EQ(ServerParams::ReadRefreshValue("Corv2.ini"), "15");
}

// The lookup ignores the letter case of the file name, so "corv2.ini" on disk answers a request
// for "Corv2.ini".
TEST(ReadRefreshValue, FindsTheFileUnderAnotherSpelling) {
    ScopedTestDir dir;
    dir.Write("corv2.ini", "Refresh Rate = 12\r\n");
    EXPECT_EQ(ServerParams::ReadRefreshValue("Corv2.ini"), "12");
}

TEST(ReadRefreshValue, MissingFileIsNoValue) {
    ScopedTestDir dir;
    EXPECT_EQ(ServerParams::ReadRefreshValue("Corv2.ini"), "");
}

// Whatever stands under the name, the pass goes on without a server value,
// and at once.
class OddServerFile : public ::testing::TestWithParam<OddFile> {};

// make builds each odd kind of entry under the name, and every kind must yield the empty value
// rather than an error.
TEST_P(OddServerFile, IsNoValue) {
    ScopedTestDir dir;
    GetParam().make(dir.File("Corv2.ini"));
    EXPECT_EQ(ServerParams::ReadRefreshValue("Corv2.ini"), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddServerFile, ::testing::ValuesIn(kOddFiles), OddFileName);

struct IntervalCase {
    const char* name;
    std::string refreshRate;
    std::string serverValue;
    int32_t expected;
};

class Interval : public ::testing::TestWithParam<IntervalCase> {};

// Worked example: refresh "5" and server "7" give max(5, 7) * 60 = 420.
TEST_P(Interval, IsTheLargerOfTheTwoInMinutesTimesSixty) {
    EXPECT_EQ(IntervalSeconds(GetParam().refreshRate, GetParam().serverValue), GetParam().expected);
}

// A refresh rate that reads as zero or less counts as five minutes. A server value of zero or less
// is ignored, and one above 1440 minutes becomes 1440. The product saturates: 35791394 * 60 =
// 2147483640 fits, while 35791395 * 60 = 2147483700 would pass INT32_MAX. The cap applies only to
// the server value, so a user rate of 2000 still gives 120000.
INSTANTIATE_TEST_SUITE_P(
    IntervalRule, Interval,
    ::testing::Values(
        IntervalCase{"RefreshOnly", "5", "", 300}, IntervalCase{"ServerSlower", "5", "7", 420},
        IntervalCase{"ServerTwoDigitsComparesAsNumber", "5", "10", 600},
        IntervalCase{"RefreshTwoDigitsComparesAsNumber", "10", "5", 600},
        IntervalCase{"ServerFaster", "9", "2", 540}, IntervalCase{"Equal", "6", "6", 360},
        IntervalCase{"RefreshZeroCountsAsFive", "0", "", 300},
        IntervalCase{"RefreshEmptyCountsAsFive", "", "", 300},
        IntervalCase{"RefreshLettersCountAsFive", "abc", "", 300},
        IntervalCase{"RefreshNegativeCountsAsFive", "-3", "", 300},
        IntervalCase{"RefreshZeroServerSlower", "0", "8", 480},
        IntervalCase{"RefreshReadsLikeAtoi", "  +12min", "", 720},
        IntervalCase{"ServerLettersIgnored", "5", "abc", 300},
        IntervalCase{"ServerZeroIgnored", "5", "0", 300},
        IntervalCase{"ServerNegativeIgnored", "5", "-20", 300},
        IntervalCase{"ServerReadsLikeAtoi", "5", " 11 minutes", 660},
        IntervalCase{"LargestWithoutSaturation", "35791394", "", 35791394 * 60},
        IntervalCase{"RefreshJustPastInt32Saturates", "35791395", "", INT32_MAX},
        IntervalCase{"RefreshHugeSaturates", "99999999999999999999", "", INT32_MAX},
        // The server can slow the camera to once a day, no further.
        IntervalCase{"ServerADay", "5", "1440", 86400},
        IntervalCase{"ServerPastADayIsADay", "5", "1441", 86400},
        IntervalCase{"ServerHugeIsADay", "5", "99999999999999999999", 86400},
        IntervalCase{"TheUsersOwnSlowerRateStands", "2000", "99999", 120000},
        IntervalCase{"RefreshHugeNegativeCountsAsFive", "-99999999999999999999", "", 300}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
