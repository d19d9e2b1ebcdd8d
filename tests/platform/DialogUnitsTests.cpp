// The conversion from dialog units to pixels, checked against the rule
// itself rather than against the code that every layout check relies on:
// the horizontal base is the width of A-Z a-z plus 26, divided by 52
// (integer division); the vertical base is the font's height; then
// x = round(dlu * baseX / 4) and y = round(dlu * baseY / 8), halves up.

#include "platform/DialogUnits.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <gmock/gmock.h>

namespace {

// Expected pixels are worked out by hand from the rule.
struct UnitCase {
    const char* name;
    int baseX, baseY;
    int dluX, dluY;
    int pixelsX, pixelsY;
};

const UnitCase kUnits[] = {
    {"Zero", 6, 13, 0, 0, 0, 0},
    {"OneBaseEach", 6, 13, 4, 8, 6, 13},
    {"HalvesRoundUp", 6, 13, 1, 4, 2, 7},          // 1.5 and 6.5
    {"BelowHalfRoundsDown", 6, 13, 2, 5, 3, 8},    // 3, 8.125
    {"MainWindowSize", 6, 13, 331, 181, 497, 294}, // 496.5, 294.125
    {"ButtonSize", 6, 13, 50, 14, 75, 23},         // 75, 22.75
    {"LargerFont", 7, 16, 3, 3, 5, 6},             // 5.25, 6
    {"AboutBoxSize", 7, 16, 235, 66, 411, 132},    // 411.25, 132
    {"OddBases", 5, 11, 2, 12, 3, 17},             // 2.5, 16.5
    {"ThreeQuartersRoundUp", 5, 11, 3, 3, 4, 4},   // 3.75, 4.125
    {"WholeAndAnEighth", 8, 15, 7, 7, 14, 13},     // 14, 13.125
    {"SevenEighths", 8, 15, 1, 1, 2, 2},           // 2, 1.875
};

class DialogUnitsRule : public ::testing::TestWithParam<UnitCase> {};

TEST_P(DialogUnitsRule, ConvertsAsTheRuleSays) {
    const UnitCase& c = GetParam();
    const DialogUnits du(c.baseX, c.baseY);
    EXPECT_EQ(du.X(c.dluX), c.pixelsX);
    EXPECT_EQ(du.Y(c.dluY), c.pixelsY);
    EXPECT_EQ(du.ToPixels(c.dluX, c.dluY, c.dluX, c.dluY),
              QRect(c.pixelsX, c.pixelsY, c.pixelsX, c.pixelsY));
}

INSTANTIATE_TEST_SUITE_P(KnownBases, DialogUnitsRule, ::testing::ValuesIn(kUnits),
                         [](const auto& info) { return std::string(info.param.name); });

// Windows' own rounding of dlu * base / divisor for positive values.
int MulDivRounded(int dlu, int base, int divisor) {
    return (dlu * base * 2 + divisor) / (2 * divisor);
}

TEST(DialogUnitsOfTheDialogFont, BasesComeFromTheLettersAndTheHeight) {
    const QFont font = DialogFont();
    EXPECT_THAT(QFontInfo(font).family().toStdString(), ::testing::Not(::testing::IsEmpty()));
    const QFontMetrics metrics(font);
    QString letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters += QChar(c);
    for (char c = 'a'; c <= 'z'; ++c)
        letters += QChar(c);
    ASSERT_EQ(letters.size(), 52);
    const int baseX = (metrics.horizontalAdvance(letters) + 26) / 52;
    const int baseY = metrics.height();

    const DialogUnits du(font);
    EXPECT_EQ(du.baseX(), baseX);
    EXPECT_EQ(du.baseY(), baseY);
    // A plausible size for an 8 point font, whatever sans font stands in.
    EXPECT_GE(baseX, 4);
    EXPECT_LE(baseX, 12);
    EXPECT_GE(baseY, 9);
    EXPECT_LE(baseY, 24);
    for (int dlu : {1, 3, 7, 14, 50, 181, 331}) {
        EXPECT_EQ(du.X(dlu), MulDivRounded(dlu, baseX, 4)) << dlu;
        EXPECT_EQ(du.Y(dlu), MulDivRounded(dlu, baseY, 8)) << dlu;
    }
}

} // namespace
