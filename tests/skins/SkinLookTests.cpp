// The look the skin components give, sampled from their pixels under the
// offscreen platform.
#include "TestDir.h"
#include "components/ComponentError.h"
#include "skins/Skin.h"
#include "skins/SkinButton.h"
#include "skins/SkinForm.h"
#include "skins/SkinLabel.h"
#include "skins/SkinWrappers.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <gmock/gmock.h>

namespace {

// Colours compare within a step or two: antialiasing and rounding.
::testing::AssertionResult Near(const QColor& actual, const QColor& expected) {
    // Sum of the three channel differences; for example #ce2120 against #d02020 gives 2 + 1 + 0 =
    // 3, which passes, while a total of 7 or more fails.
    const int d = std::abs(actual.red() - expected.red()) +
                  std::abs(actual.green() - expected.green()) +
                  std::abs(actual.blue() - expected.blue());
    if (d <= 6)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.name().toStdString() << " is not " << expected.name().toStdString();
}

// A window with a skin form, a skin button and a skin label, as the main
// window holds them; the form sits at the bottom right, away from the rest.
class SkinLook : public ::testing::Test {
protected:
    // Button at x 10 to 110 and y 10 to 40, label at y 60 to 80, form at 170,90; the sample points
    // used below, (150,20) in the window and (4,4) in the button, fall on none of the other
    // widgets.
    SkinLook() {
        window.resize(200, 120);
        form.setParent(&window);
        form.setGeometry(170, 90, 20, 20);
        button.setParent(&window);
        button.setGeometry(10, 10, 100, 30);
        button.setText("Start");
        label.setParent(&window);
        label.setGeometry(10, 60, 150, 20);
        label.setText("");
        window.show();
    }

    // Every skin written here has window background #203040 and a button with border width and
    // radius 0, so the pixel at (4,4) shows the face colour rather than a border or the window
    // behind a rounded corner.
    void Write(const std::string& name, const std::string& face, const std::string& extra = {}) {
        dir.Write(name, "[Skin]\nFormat=1\n[Window]\nBackground=#203040\n[Button]\nFace=" + face +
                            "\nBorderWidth=0\nRadius=0\n" + extra);
    }
    void Bind() {
        button.BindForm(&form, 0);
        label.BindForm(&form, 0);
    }
    static QColor Sample(QWidget& w, QPoint at) {
        // Pending events are handled first so a new skin or state has been applied and painted
        // before the grab.
        QApplication::processEvents();
        return w.grab().toImage().pixelColor(at);
    }
    QColor ButtonFace() { return Sample(button, {4, 4}); } // clear of the caption
    QColor WindowBackground() { return Sample(window, {150, 20}); }

    ScopedTestDir dir;
    QWidget window;
    SkinForm form;
    SkinButton button;
    SkinLabel label;
};

TEST_F(SkinLook, ABoundButtonDrawsWithTheSkinAndTakesANewOneWhenBoundAgain) {
    const QColor plain = ButtonFace();
    Write("red.skn", "#d02020");
    Write("blue.skn", "#2040d0");
    // Setting the skin file on the form does not restyle the button by itself; the button takes
    // the form's skin only when BindForm is called, and keeps the look of its last binding until
    // then.
    CSkinForm(&form).SetSkinFile(dir.File("red.skn"));
    EXPECT_TRUE(Near(ButtonFace(), plain)) << "not bound yet";
    Bind();
    EXPECT_TRUE(Near(ButtonFace(), QColor(0xd0, 0x20, 0x20)));

    CSkinForm(&form).SetSkinFile(dir.File("blue.skn"));
    EXPECT_TRUE(Near(ButtonFace(), QColor(0xd0, 0x20, 0x20))) << "the look of the last binding";
    Bind();
    EXPECT_TRUE(Near(ButtonFace(), QColor(0x20, 0x40, 0xd0)));

    CSkinForm(&form).SetSkinFile("");
    Bind();
    EXPECT_TRUE(Near(ButtonFace(), plain)) << "an empty skin file is the plain look";
}

TEST_F(SkinLook, EachStateHasItsFace) {
    Write("states.skn", "#808080", "PressedFace=#00ff00\nDisabledFace=#0000ff\n");
    CSkinForm(&form).SetSkinFile(dir.File("states.skn"));
    Bind();
    // setDown shows the pressed face without a click; disabling then shows the disabled face.
    button.setDown(true);
    EXPECT_TRUE(Near(ButtonFace(), Qt::green));
    button.setDown(false);
    button.setEnabled(false);
    EXPECT_TRUE(Near(ButtonFace(), Qt::blue));
}

TEST_F(SkinLook, AFaceImageCoversTheButton) {
    QImage face(6, 6, QImage::Format_ARGB32);
    face.fill(QColor(0xff, 0xa0, 0x00));
    // Write creates the folder first, so QImage::save can replace the empty file.
    dir.Write("faces/orange.png", "");
    ASSERT_TRUE(face.save(QString::fromStdString(dir.File("faces/orange.png"))));
    Write("image.skn", "#000000", "Image=faces/orange.png\nImageMargin=2\n");
    // Read from another folder: the image is found beside the skin file.
    QDir::setCurrent(QDir::rootPath());
    CSkinForm(&form).SetSkinFile(dir.File("image.skn"));
    Bind();
    EXPECT_TRUE(Near(ButtonFace(), QColor(0xff, 0xa0, 0x00)));
    // A sample two pixels from the top edge is still orange, so the image reaches the edge of the
    // button and not only its middle.
    EXPECT_TRUE(Near(Sample(button, {50, 2}), QColor(0xff, 0xa0, 0x00)));
}

TEST_F(SkinLook, TheLabelTakesItsBackgroundAndText) {
    dir.Write("label.skn", "[Skin]\nFormat=1\n[Label]\nBackground=#ffff00\nText=#ff0000\n");
    CSkinForm(&form).SetSkinFile(dir.File("label.skn"));
    Bind();
    label.setText("Capturing...");
    // (1,1) is clear of the caption, so it shows the background; where the caption lands is not
    // fixed, so every pixel is searched for the text colour.
    EXPECT_TRUE(Near(Sample(label, {1, 1}), Qt::yellow));
    const QImage shot = label.grab().toImage();
    bool red = false;
    for (int x = 0; x < shot.width() && !red; ++x)
        for (int y = 0; y < shot.height() && !red; ++y)
            red = Near(shot.pixelColor(x, y), Qt::red);
    EXPECT_TRUE(red) << "the caption in the skin's text colour";
}

TEST_F(SkinLook, TheFormGivesTheWindowItsBackgroundAndTakesItBack) {
    const QColor plain = WindowBackground();
    Write("dark.skn", "#000000");
    // Unlike the buttons, the window takes the form's background as soon as the skin file is set,
    // with no BindForm call, and goes back to its plain background when the file is emptied.
    CSkinForm(&form).SetSkinFile(dir.File("dark.skn"));
    EXPECT_TRUE(Near(WindowBackground(), QColor(0x20, 0x30, 0x40)));

    QImage tile(4, 4, QImage::Format_ARGB32);
    tile.fill(Qt::magenta);
    dir.Write("tile.png", "");
    ASSERT_TRUE(tile.save(QString::fromStdString(dir.File("tile.png"))));
    dir.Write("pictured.skn", "[Skin]\nFormat=1\n[Window]\nImage=tile.png\nImageMode=Tile\n");
    CSkinForm(&form).SetSkinFile(dir.File("pictured.skn"));
    EXPECT_TRUE(Near(WindowBackground(), Qt::magenta));

    CSkinForm(&form).SetSkinFile("");
    EXPECT_TRUE(Near(WindowBackground(), plain));
}

TEST_F(SkinLook, AFileThatFailsLeavesEverythingAsItWas) {
    Write("good.skn", "#d02020");
    CSkinForm(&form).SetSkinFile(dir.File("good.skn"));
    Bind();
    const auto skin = form.CurrentSkin();
    // Valid colours first, then an image that cannot be loaded.
    dir.Write("bad.skn", "[Skin]\nFormat=1\n[Window]\nBackground=#ffffff\n[Button]\nFace=#ffffff\n"
                         "Image=missing.png\n");
    // The file fails as a whole before anything is applied: its valid colours reach neither button
    // nor window, and the form keeps the very Skin object it had, as the pointer comparison shows.
    EXPECT_THROW(CSkinForm(&form).SetSkinFile(dir.File("bad.skn")), ComponentError);
    EXPECT_EQ(form.skinFile(), dir.File("good.skn"));
    EXPECT_EQ(form.CurrentSkin(), skin);
    Bind();
    EXPECT_TRUE(Near(ButtonFace(), QColor(0xd0, 0x20, 0x20)));
    EXPECT_TRUE(Near(WindowBackground(), QColor(0x20, 0x30, 0x40)));
}

} // namespace
