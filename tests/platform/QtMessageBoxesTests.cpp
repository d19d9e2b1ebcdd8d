// The real message box, as the user meets it: owned by the window, with the
// program's title, its icon and its text, and what Escape answers. It shows
// what it is given as text: an error that quotes a value from a file the
// user was handed (a skin, say) must not become a link that opens whatever
// it names.

#include "TestDir.h"
#include "components/ComponentError.h"
#include "platform/MessageBoxes.h"
#include "platform/QtMessageBoxes.h"
#include "skins/SkinReader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument> // Qt::mightBeRichText
#include <QTimer>
#include <gmock/gmock.h>
#include <optional>

using ::testing::HasSubstr;

namespace {

struct BoxCase {
    const char* name;
    unsigned type;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    int escape; // the answer when the user presses Escape
};

void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

class RealMessageBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(RealMessageBox, ShowsTheProgramsTitleItsIconAndTextAndAnswersEscape) {
    const BoxCase& c = GetParam();
    const std::string text = "Unable to get ID, please try again later.\n\nTry later.";
    QWidget window;
    window.show();
    QtMessageBoxes boxes(&window);
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        bool ownedByTheWindow = false;
        bool modal = false;
        bool closedByEscape = false;
    };
    std::optional<Seen> seen;
    QObject thisTest; // the look goes with the test, should no box open
    QTimer::singleShot(0, &thisTest, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr) << "no box is open";
        seen = Seen{box->windowTitle(),
                    box->text(),
                    box->icon(),
                    box->standardButtons(),
                    box->parentWidget() == &window,
                    box->isModal()};
        QTest::keyClick(box, Qt::Key_Escape);
        seen->closedByEscape = !box->isVisible();
        if (box->isVisible())
            box->done(0); // so that a box Escape does not close cannot hang the test
    });

    const int answer = boxes.Show(text, c.type);

    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->title, "platform_widget_tests") << "the program file's name";
    EXPECT_EQ(seen->text.toStdString(), text);
    EXPECT_EQ(seen->icon, c.icon);
    EXPECT_EQ(seen->buttons, c.buttons);
    EXPECT_TRUE(seen->ownedByTheWindow);
    EXPECT_TRUE(seen->modal);
    EXPECT_TRUE(seen->closedByEscape);
    EXPECT_EQ(answer, c.escape);
}

INSTANTIATE_TEST_SUITE_P(
    Types, RealMessageBox,
    ::testing::Values(
        BoxCase{"ErrorReport", MB_OK | MB_ICONSTOP, QMessageBox::Critical, QMessageBox::Ok, IDOK},
        BoxCase{"Notice", MB_OK | MB_ICONEXCLAMATION, QMessageBox::Warning, QMessageBox::Ok, IDOK},
        // No icon named: the exclamation mark.
        BoxCase{"OkAlone", MB_OK, QMessageBox::Warning, QMessageBox::Ok, IDOK},
        BoxCase{"OkCancel", MB_OKCANCEL, QMessageBox::Warning,
                QMessageBox::Ok | QMessageBox::Cancel, IDCANCEL},
        BoxCase{"YesNoCancel", MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::Question,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, IDCANCEL},
        // No icon named, and none given to these buttons.
        BoxCase{"RetryCancel", MB_RETRYCANCEL, QMessageBox::NoIcon,
                QMessageBox::Retry | QMessageBox::Cancel, IDCANCEL}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether a label renders its text as markup: Qt's own rule.
bool ShownAsMarkup(const QLabel& label) {
    return label.textFormat() == Qt::RichText ||
           (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
}

TEST(MessageBoxText, AQuotedSkinValueIsShownAsTextNotAsALink) {
    ScopedTestDir dir;
    const std::string hostile = "<a href=file:///etc/passwd>Click to fix the skin</a>";
    dir.Write("odd.skn", "[Skin]\nFormat=1\n[Window]\nImageMode=" + hostile + "\n");
    std::string error;
    try {
        ReadSkinFile(dir.File("odd.skn"));
    } catch (const ComponentError& e) {
        error = e.what();
    }
    ASSERT_THAT(error, HasSubstr(hostile));

    bool inspected = false;
    QObject thisTest; // the look goes with the test, should no box open
    QTimer::singleShot(0, &thisTest, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text().toStdString(), error);
        EXPECT_FALSE(ShownAsMarkup(*label));
        inspected = true;
        box->accept();
    });
    QtMessageBoxes().Show(error, MB_OK | MB_ICONSTOP);
    EXPECT_TRUE(inspected);
}

} // namespace
