// The link label as a widget, under the offscreen platform, with its
// launcher faked.

#include "controls/LinkLabel.h"
#include "controls/LinkLauncher.h"
#include "platform/MessageBoxes.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QTest>
#include <deque>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Records every address it is asked to open and answers with the next queued code. With the queue
// empty it answers 42, which is above 32, the level the launcher tests treat as success, so by
// default every click succeeds.
class FakeLauncher : public ILinkLauncher {
public:
    int Launch(const std::string& address) override {
        launched.push_back(address);
        // Popping from the front keeps the codes in click order: with codes {42, 31}, the first
        // click gets 42 and the second gets 31.
        if (codes.empty())
            return 42;
        const int code = codes.front();
        codes.pop_front();
        return code;
    }
    std::vector<std::string> launched;
    std::deque<int> codes;
};

// Writes each box as "box <type>: <text>" into the same events list that the beep hook uses, so
// one sequence shows the order of beeps and boxes. It always answers IDOK.
class RecordedBoxes : public IMessageBoxes {
public:
    explicit RecordedBoxes(std::vector<std::string>& events)
        : m_events(events) {}
    int Show(const std::string& text, unsigned type) override {
        m_events.push_back("box " + std::to_string(type) + ": " + text);
        return IDOK;
    }

private:
    // This is a reference to the fixture's events vector. In the fixture, events is declared
    // before boxes, so the vector exists before this object and outlives it.
    std::vector<std::string>& m_events;
};

class LinkLabel : public ::testing::Test {
protected:
    LinkLabel() {
        parent.resize(400, 200);
        // The beep hook is replaced so that a failed open appears as a "beep" entry in events
        // instead of a sound.
        label.SetBeep([this] { events.push_back("beep"); });
    }
    // Places the label as a dialog template would, then attaches it.
    void Attach(const QString& text, QRect rect, Qt::Alignment alignment) {
        label.setText(text);
        label.setAlignment(alignment);
        label.setGeometry(rect);
        // PreSubclassWindow comes last, after the text, alignment and geometry are set, because
        // attaching is what fits the label and gives it the link look. The NothingMoves test shows
        // that the geometry is not touched before this call.
        label.PreSubclassWindow();
    }
    QSize TextSize(const QString& text) const {
        // Measures in the label's current font. The fitting tests compare the fitted geometry
        // against this size, so it must use the same font the label fits with.
        const QFontMetrics m(label.font());
        return {m.horizontalAdvance(text), m.height()};
    }
    // The press and the release both land at the label's centre, inside it, which is what a click
    // that opens needs.
    void Click() { QTest::mouseClick(&label, Qt::LeftButton, {}, label.rect().center()); }

    QWidget parent;
    FakeLauncher launcher;
    std::vector<std::string> events;
    RecordedBoxes boxes{events};
    // Declared last because it is built from the parent, the boxes and the launcher, so those must
    // be constructed first.
    CLinkLabel label{&parent, boxes, &launcher};
};

// After attaching, both the target and the tooltip come from the text. The font is underlined, the
// cursor is a pointing hand, the format is plain text, and the unvisited colour (0, 0, 238) is set
// both as TextColor and in the palette.
TEST_F(LinkLabel, AttachedItIsALinkToItsText) {
    Attach("http://www.corvalen.com/", {10, 20, 200, 30}, Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(label.Target(), "http://www.corvalen.com/");
    EXPECT_EQ(label.toolTip(), "http://www.corvalen.com/");
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.TextColor(), QColor(0, 0, 238));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 238));
}

TEST_F(LinkLabel, WithoutTextItShowsItsTarget) {
    // The target is set before attaching and the text is left empty; attaching then fills the text
    // from the target.
    label.SetTarget("http://example.org/");
    Attach("", {10, 20, 200, 30}, Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(label.text(), "http://example.org/");
    EXPECT_EQ(label.Target(), "http://example.org/");
}

// Because the format is plain text, "<b>" shows literally. The tooltip holds the address
// HTML-escaped, so markup in an address is not rendered in either place.
TEST_F(LinkLabel, MarkupInTheAddressShowsAsTyped) {
    Attach("http://x/?a=<b>&c=d", {10, 20, 200, 30}, Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(label.text(), "http://x/?a=<b>&c=d");
    EXPECT_THAT(label.toolTip().toStdString(), ::testing::HasSubstr("&lt;b&gt;&amp;c=d"));
}

struct FitCase {
    const char* name;
    Qt::Alignment alignment;
    int extraWidth, extraHeight; // how much larger than the text the label starts
    // Where the fitted label lies, from the text size (w, h) and the start.
    std::function<QRect(QRect start, QSize text)> expected;
};

class FitToText : public LinkLabel, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitToText, TakesTheTextsSizeKeepingWhatItsAlignmentNames) {
    const QString text = "http://www.corvalen.com/";
    const QSize size = TextSize(text); // the underlined font measures as the plain one
    // The start rectangle is the text size plus the case's extras, so the spare space is known
    // exactly. For example, an extraHeight of 10 leaves 10 pixels to share around the text.
    const QRect start(30, 40, size.width() + GetParam().extraWidth,
                      size.height() + GetParam().extraHeight);
    Attach(text, start, GetParam().alignment);
    // TextSize is measured again after attaching, because attaching underlines the font.
    EXPECT_EQ(label.geometry(), GetParam().expected(start, TextSize(text)));
}

// Worked cases for VCenter: with 10 spare pixels the label moves down 5 and takes the text's
// height. With 11 spare pixels it still moves down 5 and keeps one extra pixel of height. With
// HCenter and 40 spare pixels it moves right 20. A start that is 6 pixels too short moves up 3 so
// its vertical centre stays.
INSTANTIATE_TEST_SUITE_P(
    LinkLabel, FitToText,
    ::testing::Values(
        FitCase{"LeftTopKeepsItsCorner", Qt::AlignLeft | Qt::AlignTop, 57, 9,
                [](QRect s, QSize t) { return QRect(s.topLeft(), t); }},
        FitCase{"MainWindowStyleKeepsLeftEdgeAndVerticalCentre", Qt::AlignLeft | Qt::AlignVCenter,
                57, 10,
                [](QRect s, QSize t) { return QRect(s.x(), s.y() + 5, t.width(), t.height()); }},
        FitCase{
            "OddSpareHeightLeavesOnePixelMore", Qt::AlignLeft | Qt::AlignVCenter, 57, 11,
            [](QRect s, QSize t) { return QRect(s.x(), s.y() + 5, t.width(), t.height() + 1); }},
        FitCase{"CentredKeepsTheCentre", Qt::AlignHCenter | Qt::AlignTop, 40, 9,
                [](QRect s, QSize t) { return QRect(s.x() + 20, s.y(), t.width(), t.height()); }},
        FitCase{"RightKeepsTheRightEdge", Qt::AlignRight | Qt::AlignTop, 57, 9,
                [](QRect s, QSize t) {
                    // The right edge is kept: the start x plus the start width equals the fitted x
                    // plus the text width.
                    return QRect(s.x() + s.width() - t.width(), s.y(), t.width(), t.height());
                }},
        FitCase{"SmallerThanTheTextGrows", Qt::AlignLeft | Qt::AlignVCenter, -20, -6,
                [](QRect s, QSize t) { return QRect(s.x(), s.y() - 3, t.width(), t.height()); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkLabel, NothingMovesBeforeItIsAttachedOrWhenFittingIsOff) {
    label.setText("http://www.corvalen.com/");
    label.setGeometry(10, 10, 300, 40);
    // Calling FitToText before attaching leaves the geometry as set. With fitToText false,
    // attaching leaves it unchanged too.
    label.FitToText();
    EXPECT_EQ(label.geometry(), QRect(10, 10, 300, 40));
    label.fitToText = false;
    label.PreSubclassWindow();
    EXPECT_EQ(label.geometry(), QRect(10, 10, 300, 40));
}

TEST_F(LinkLabel, SetTargetChangesTheTooltipNotTheTextOrSize) {
    Attach("http://www.corvalen.com/", {10, 20, 200, 30}, Qt::AlignLeft | Qt::AlignVCenter);
    const QRect fitted = label.geometry();
    // After attaching, SetTarget changes only the tooltip and what a click opens. The shown text
    // and the fitted geometry stay as they were.
    label.SetTarget("http://www.corvalen.com/newuser.asp?ZoneName=guest7&Password=482");
    EXPECT_EQ(label.text(), "http://www.corvalen.com/");
    EXPECT_EQ(label.geometry(), fitted);
    EXPECT_EQ(label.toolTip(), "http://www.corvalen.com/newuser.asp?ZoneName=guest7&Password=482");
    Click();
    EXPECT_THAT(launcher.launched,
                ElementsAre("http://www.corvalen.com/newuser.asp?ZoneName=guest7&Password=482"));
}

TEST_F(LinkLabel, AClickOpensTheTargetAndMarksItVisited) {
    Attach("http://www.corvalen.com/", {10, 20, 200, 30}, Qt::AlignLeft | Qt::AlignVCenter);
    // The fake returns 42, so the label is marked visited and takes the visited colour (85, 26,
    // 139), with no beep and no box.
    Click();
    EXPECT_THAT(launcher.launched, ElementsAre("http://www.corvalen.com/"));
    EXPECT_TRUE(label.Visited());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(85, 26, 139));
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(LinkLabel, AFailedOpenBeepsExplainsAndClearsTheVisitedColour) {
    Attach("http://www.corvalen.com/", {10, 20, 200, 30}, Qt::AlignLeft | Qt::AlignVCenter);
    // The first click returns 42 and marks the label visited. The second returns 31, which clears
    // visited, restores the unvisited colour, beeps, and then shows an exclamation box. The box
    // text matches the one the OpenError tests give for code 31.
    launcher.codes = {42, 31};
    Click();
    ASSERT_TRUE(label.Visited());
    Click();
    EXPECT_FALSE(label.Visited());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 238));
    EXPECT_THAT(events, ElementsAre("beep", "box " + std::to_string(MB_OK | MB_ICONEXCLAMATION) +
                                                ": Unable to open hyperlink:\n\nThere is no "
                                                "application associated\nwith the given "
                                                "filename extension."));
}

TEST_F(LinkLabel, TheHoverColourHoldsWhileThePointerIsOver) {
    Attach("http://www.corvalen.com/", {10, 20, 200, 30}, Qt::AlignLeft | Qt::AlignVCenter);
    // The hover colour is set after attaching and takes effect on the next enter event.
    label.hoverColor = QColor(1, 2, 3);
    Click(); // visited underneath
    const QPointF at(label.rect().center());
    // QEnterEvent takes a local, a window and a global position. The label's centre is used for
    // the first two.
    QEnterEvent enter(at, at, label.mapToGlobal(at));
    QApplication::sendEvent(&label, &enter);
    EXPECT_TRUE(label.Hovering());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(1, 2, 3));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    EXPECT_FALSE(label.Hovering());
    // On leave, the palette goes back to the visited colour rather than the unvisited one, because
    // the earlier click marked the label visited.
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(85, 26, 139));
}

TEST_F(LinkLabel, APressThatEndsOutsideOpensNothing) {
    Attach("http://www.corvalen.com/", {10, 20, 200, 30}, Qt::AlignLeft | Qt::AlignVCenter);
    QTest::mousePress(&label, Qt::LeftButton, {}, label.rect().center());
    // The press starts inside the label, but the release lands 20 pixels past its bottom-right
    // corner. Neither this nor the right-button click below launches anything.
    QTest::mouseRelease(&label, Qt::LeftButton, {}, label.rect().bottomRight() + QPoint(20, 20));
    QTest::mouseClick(&label, Qt::RightButton, {}, label.rect().center());
    EXPECT_THAT(launcher.launched, IsEmpty());
}

} // namespace
