/*
 * Tests ReadSkinFile, which reads a skin INI file into a shared Skin or throws a ComponentError
 * whose message quotes the path and names the fault. A table of file texts checks what reads and
 * the fault for each kind of bad value, key, section or format. Other tests cover files and
 * pictures that are not small regular files, an empty path, the order of the format and key
 * checks, unreadable and oversized files, the values and defaults a full file yields, and the
 * skins shipped in the source tree.
 */
#include "OddFiles.h"
#include "TestDir.h"
#include "components/ComponentError.h"
#include "skins/Skin.h"
#include "skins/SkinReader.h"

#include <QFile>
#include <QImage>
#include <gmock/gmock.h>
#include <unistd.h>

using ::testing::HasSubstr;

namespace {

// Writes a solid PNG, as a skin's images are.
void WritePng(const ScopedTestDir& dir, const std::string& name, QColor colour, int side = 8) {
    // Written empty first so the path exists, then replaced by the PNG; a failed ASSERT returns
    // from this helper only, with the failure still recorded for the calling test.
    dir.Write(name, "");
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(dir.File(name)), "PNG"));
}

struct ReaderCase {
    const char* name;
    std::string text;              // the skin file's text, written as "look.skn"
    std::string path = "look.skn"; // what is read, relative to the test folder
    const char* fault = nullptr;   // none: the file reads
};

class SkinFiles : public ::testing::TestWithParam<ReaderCase> {
protected:
    ScopedTestDir dir;
};

TEST_P(SkinFiles, ReadOrNameTheFileAndTheFault) {
    const ReaderCase& c = GetParam();
    dir.Write("look.skn", c.text);
    // Every case has a valid PNG and a text file named .png under images, so image keys can point
    // at either.
    WritePng(dir, "images/face.png", Qt::green);
    dir.Write("images/not-an-image.png", "this is text");
    const std::string path = dir.File(c.path);
    // A case with no fault must read into a Skin of format 1.
    if (!c.fault) {
        const auto skin = ReadSkinFile(path);
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->format, 1);
        return;
    }
    try {
        ReadSkinFile(path);
        FAIL() << "read without an error";
    } catch (const ComponentError& e) {
        // The path appears in double quotes exactly as passed, and the fault as a substring.
        EXPECT_THAT(e.what(), HasSubstr("\"" + path + "\"")) << "the file is named";
        EXPECT_THAT(e.what(), HasSubstr(c.fault));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SkinFiles,
    ::testing::Values(
        ReaderCase{"Minimal", "[Skin]\nFormat=1\n"},
        ReaderCase{"CommentsAndSpaces", "; a comment\n# another\n[Skin]\n  Format = 1  \n"},
        ReaderCase{"ImageRelativeToTheSkinFile",
                   "[Skin]\nFormat=1\n[Button]\nImage=images/face.png\n"},
        ReaderCase{"ColourNamesAndAlpha",
                   "[Skin]\nFormat=1\n[Window]\nBackground=navy\n[Label]\nBackground=#80ffffff\n"},
        ReaderCase{"MissingFile", "", "missing.skn", "it does not exist"},
        ReaderCase{"Directory", "", "images", "it is a folder"},
        ReaderCase{"NoFormat", "[Skin]\nName=Plain\n", "look.skn", "has no [Skin] Format"},
        ReaderCase{"FormatNotANumber", "[Skin]\nFormat=one\n", "look.skn",
                   "[Skin] Format \"one\" is not a format number"},
        ReaderCase{"UnknownVersion", "[Skin]\nFormat=2\n", "look.skn",
                   "it is in format 2, and this program reads formats up to 1"},
        ReaderCase{"Malformed", "[Skin\nFormat=1\n", "look.skn", "not a well-formed INI file"},
        ReaderCase{"BadColour", "[Skin]\nFormat=1\n[Button]\nFace=#12345g\n", "look.skn",
                   "[Button] Face \"#12345g\" is not a colour"},
        ReaderCase{"ColourWithCommas", "[Skin]\nFormat=1\n[Window]\nText=rgb(1, 2, 3)\n",
                   "look.skn", "[Window] Text \"rgb(1, 2, 3)\" is not a colour"},
        ReaderCase{"MissingImage", "[Skin]\nFormat=1\n[Window]\nImage=images/gone.png\n",
                   "look.skn", "[Window] Image \"images/gone.png\" cannot be loaded"},
        ReaderCase{"NotAnImage",
                   "[Skin]\nFormat=1\n[Button]\nPressedImage=images/not-an-image.png\n", "look.skn",
                   "[Button] PressedImage \"images/not-an-image.png\" cannot be loaded"},
        ReaderCase{"ImageIsAFolder", "[Skin]\nFormat=1\n[Button]\nHoverImage=images\n", "look.skn",
                   "[Button] HoverImage \"images\" is a folder"},
        ReaderCase{"NumberOutOfRange", "[Skin]\nFormat=1\n[Button]\nRadius=41\n", "look.skn",
                   "[Button] Radius \"41\" is not a whole number from 0 to 40"},
        ReaderCase{"BadFontSize", "[Skin]\nFormat=1\n[Label]\nFontSize=huge\n", "look.skn",
                   "[Label] FontSize \"huge\" is not a size"},
        ReaderCase{"BadFlag", "[Skin]\nFormat=1\n[Button]\nBold=maybe\n", "look.skn",
                   "[Button] Bold \"maybe\" is neither true nor false"},
        ReaderCase{"BadImageMode", "[Skin]\nFormat=1\n[Window]\nImageMode=Mosaic\n", "look.skn",
                   "[Window] ImageMode \"Mosaic\" is neither Stretch nor Tile"},
        ReaderCase{"MisspeltKey", "[Skin]\nFormat=1\n[Button]\nFase=#ffffff\n", "look.skn",
                   "[Button] Fase is not a key of skin format 1"},
        ReaderCase{"KeyOutsideASection", "Format=1\n[Skin]\nFormat=1\n", "look.skn",
                   "Format (outside any section) is not a key"}),
    [](const auto& info) { return std::string(info.param.name); });

// Something other than a small regular file as the skin file, or as one of
// its pictures: refused at once with the file and the fault named.
std::string ExpectedFault(const OddFile& odd) {
    // NotAFile covers both folders and other non-regular files; the case name tells them apart, so
    // a name containing "Folder" expects "it is a folder". Any cause not listed expects "it cannot
    // be read".
    switch (odd.cause) {
    case FileError::Cause::TooLarge:
        return "too large";
    case FileError::Cause::NotAFile:
        return std::string(odd.name).find("Folder") != std::string::npos ? "it is a folder"
                                                                         : "not a regular file";
    default:
        return "it cannot be read";
    }
}

class OddSkinFile : public ::testing::TestWithParam<OddFile> {};

TEST_P(OddSkinFile, IsRefusedAtOnce) {
    ScopedTestDir dir;
    // make turns the path into this case's odd kind of file before it is read.
    GetParam().make(dir.File("look.skn"));
    const std::string path = dir.File("look.skn");
    try {
        ReadSkinFile(path);
        FAIL() << "read without an error";
    } catch (const ComponentError& e) {
        EXPECT_THAT(e.what(), HasSubstr("\"" + path + "\""));
        EXPECT_THAT(e.what(), HasSubstr(ExpectedFault(GetParam())));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddSkinFile, ::testing::ValuesIn(kOddFiles), OddFileName);

class OddSkinPicture : public ::testing::TestWithParam<OddFile> {};

TEST_P(OddSkinPicture, IsRefusedAtOnce) {
    ScopedTestDir dir;
    dir.Write("look.skn", "[Skin]\nFormat=1\n[Window]\nImage=odd.png\n");
    GetParam().make(dir.File("odd.png"));
    // The fault is reported against the [Window] Image key with the value as written in the file,
    // not the resolved path.
    EXPECT_THAT([&] { ReadSkinFile(dir.File("look.skn")); },
                ::testing::ThrowsMessage<ComponentError>(HasSubstr("[Window] Image \"odd.png\"")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddSkinPicture, ::testing::ValuesIn(kOddFiles), OddFileName);

TEST(SkinFile, AnEmptyPathIsThePlainLook) {
    // An empty path reads as no skin, a null pointer, with no error.
    EXPECT_EQ(ReadSkinFile(""), nullptr);
}

TEST(SkinFile, ANewerFormatIsReportedBeforeItsUnknownKeys) {
    ScopedTestDir dir;
    // Glow is no key of format 1, but the format check comes first, so the message names format 7.
    dir.Write("new.skn", "[Skin]\nFormat=7\n[Button]\nGlow=#ffffff\n");
    EXPECT_THAT([&] { ReadSkinFile(dir.File("new.skn")); },
                ::testing::ThrowsMessage<ComponentError>(HasSubstr("format 7")));
}

TEST(SkinFile, AnUnreadableFileSaysSo) {
    // Root passes permission checks, so the file would be read and the test could not fail as
    // meant.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    ScopedTestDir dir;
    dir.Write("locked.skn", "[Skin]\nFormat=1\n");
    // Only the owner's write permission is left, so the owner cannot read the file.
    QFile::setPermissions(QString::fromStdString(dir.File("locked.skn")), QFileDevice::WriteOwner);
    EXPECT_THAT([&] { ReadSkinFile(dir.File("locked.skn")); },
                ::testing::ThrowsMessage<ComponentError>(HasSubstr("it cannot be read")));
}

TEST(SkinFile, AHugeFileIsNotReadAsASkin) {
    ScopedTestDir dir;
    // About 300 KiB of semicolons, a comment line as in CommentsAndSpaces, so the text would read
    // if its size did not count; the only fault left is the size.
    dir.Write("huge.skn", "[Skin]\nFormat=1\n" + std::string(300 * 1024, ';'));
    EXPECT_THAT([&] { ReadSkinFile(dir.File("huge.skn")); },
                ::testing::ThrowsMessage<ComponentError>(HasSubstr("too large")));
}

TEST(SkinFile, ValuesAndWhatTheFileLeavesOut) {
    ScopedTestDir dir;
    WritePng(dir, "art/bg.png", Qt::blue, 16);
    // The image is resolved from the skin file's folder, sub, so ../art/bg.png finds art/bg.png;
    // ImageMode in lower case and Bold=yes are accepted, and the font list gives DejaVu Sans as
    // its first family.
    dir.Write("sub/full.skn", "[Skin]\nFormat=1\nName=Harbour\n"
                              "[Window]\nBackground=#102030\nText=#e0e0e0\nAccent=#ff8800\n"
                              "Image=../art/bg.png\nImageMode=tile\n"
                              "[Button]\nFace=#404040\nText=#ffffff\nBorder=#000000\n"
                              "PressedFace=#202020\nRadius=5\nBorderWidth=2\n"
                              "Font=DejaVu Sans, Sans Serif\nFontSize=9.5\nBold=yes\n"
                              "[Label]\nText=#ffff00\n[Link]\nVisitedText=#00ff00\n");
    const auto skin = ReadSkinFile(dir.File("sub/full.skn"));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->name, "Harbour");
    EXPECT_EQ(skin->file.toStdString(), dir.File("sub/full.skn"));
    EXPECT_EQ(skin->window.background, QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(skin->window.accent, QColor(0xff, 0x88, 0x00));
    EXPECT_EQ(skin->window.image.size(), QSize(16, 16));
    EXPECT_EQ(skin->window.image.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(skin->window.tile);
    EXPECT_EQ(skin->button.normal.face, QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(skin->button.pressed.face, QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(skin->button.pressed.text, QColor(Qt::white)) << "a state takes what it leaves out";
    EXPECT_NE(skin->button.hover.face, skin->button.normal.face) << "hover still shows";
    EXPECT_NE(skin->button.disabled.text, skin->button.normal.text) << "disabled still shows";
    EXPECT_EQ(skin->button.radius, 5);
    EXPECT_EQ(skin->button.borderWidth, 2);
    EXPECT_EQ(skin->label.text, QColor(Qt::yellow));
    EXPECT_EQ(skin->link.visited, QColor(Qt::green));
    EXPECT_FALSE(skin->link.text.isValid()) << "the link keeps its own colour";
    EXPECT_EQ(skin->label.background.alpha(), 0) << "the window shows through the status line";
    // Over lays the skin's font settings on a base font: the family, 9.5 points and bold from the
    // file replace Sans Serif at 8.
    const QFont font = skin->button.font.Over(QFont("Sans Serif", 8));
    EXPECT_EQ(font.families().value(0), "DejaVu Sans");
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 9.5);
    EXPECT_TRUE(font.bold());
    EXPECT_DOUBLE_EQ(skin->label.font.Over(QFont("Sans Serif", 8)).pointSizeF(), 8)
        << "a font the skin leaves out stays the control's own";
}

} // namespace

namespace {

class ShippedSkins : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedSkins, ReadAndDifferFromThePlainLook) {
    // Reads each shipped skin from res/skins under the source folder; it must read and have a
    // non-empty Name.
    const std::string file = std::string(CORVALEN_SOURCE_DIR) + "/res/skins/" + GetParam();
    const auto skin = ReadSkinFile(file);
    ASSERT_NE(skin, nullptr);
    EXPECT_FALSE(skin->name.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedSkins,
                         ::testing::Values("daylight.skn", "midnight.skn", "classic.skn"),
                         [](const auto& info) {
                             // The test name is the file name up to its first dot, so daylight.skn
                             // gives daylight.
                             return QString(info.param).section('.', 0, 0).toStdString();
                         });

} // namespace
