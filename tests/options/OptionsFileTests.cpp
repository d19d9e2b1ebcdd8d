/*
 * Tests OptionsFile, which reads and writes options.ini as INI sections [Unattended] and [Camera]
 * in the folder a ScopedTestDir provides. Read returns a Reading that keeps the default for each
 * value it cannot use and lists one problem per fault. Its Message is empty when there are no
 * faults; otherwise it names options.ini and mentions the defaults. Check lists, in the words Read
 * uses, what Write could not store. Write throws FileError when something other than a file is
 * under the name. Rows of hand-written files and the odd-file table drive the read tests.
 */
#include "OddFiles.h"
#include "TestDir.h"
#include "options/OptionsFile.h"
#include "platform/FileError.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Every boolean is on, and the key holds quotes, a backslash sequence, a comma and a non-ASCII
// letter, so a round trip exercises the quoting.
Options Everything() {
    Options o;
    o.startAtLogin = true;
    o.pressStartOnOpen = true;
    o.trayIcon = true;
    o.notifyStopped = true;
    o.keepPassLog = true;
    o.cameraKey = "usb-Logitech_C920_\"HD\"_\\x20, 1234-video-index0 é";
    return o;
}

// A missing file is not a fault: the result is all defaults, no problems and an empty message.
TEST(OptionsFile, WithoutAFileEveryOptionIsOffAndNothingIsSaid) {
    ScopedTestDir dir;
    const OptionsFile::Reading reading = OptionsFile::Read();
    EXPECT_EQ(reading.options, Options{});
    EXPECT_THAT(reading.problems, IsEmpty());
    EXPECT_EQ(reading.Message(), "");
}

TEST(OptionsFile, WhatIsWrittenReadsBackTheSameEvenWithQuotesCommasAndBackslashes) {
    ScopedTestDir dir;
    OptionsFile::Write(Everything());
    const OptionsFile::Reading reading = OptionsFile::Read();
    EXPECT_THAT(reading.problems, IsEmpty());
    EXPECT_EQ(reading.options, Everything());
    // Also pins the written layout: LF line ends, no spaces around '=', and booleans spelled true.
    EXPECT_THAT(dir.Read("options.ini"), HasSubstr("[Unattended]\nStartAtLogin=true\n"));
}

// A file written by hand: each row is the file and what becomes of it.
struct HandWritten {
    const char* name;
    const char* text;
    bool trayIcon;         // the one option each row looks at
    const char* cameraKey; // and the camera's key
    // The expected problems, matched by index, each as a substring of the problem at that
    // position.
    std::vector<const char*> faults;
};

class HandWrittenFile : public ::testing::TestWithParam<HandWritten> {};

TEST_P(HandWrittenFile, GivesTheDefaultForEachFaultAndNamesIt) {
    ScopedTestDir dir;
    dir.Write("options.ini", GetParam().text);
    const OptionsFile::Reading reading = OptionsFile::Read();
    EXPECT_EQ(reading.options.trayIcon, GetParam().trayIcon);
    EXPECT_EQ(reading.options.cameraKey, GetParam().cameraKey);
    // The sizes are compared first so that the indexed loop stays in range; on a mismatch the
    // whole message is printed.
    ASSERT_EQ(reading.problems.size(), GetParam().faults.size()) << reading.Message();
    for (size_t i = 0; i < reading.problems.size(); ++i)
        EXPECT_THAT(reading.problems[i], HasSubstr(GetParam().faults[i]));
    if (!reading.problems.empty()) {
        EXPECT_THAT(reading.Message(), HasSubstr("options.ini"));
        EXPECT_THAT(reading.Message(), HasSubstr("defaults"));
    }
}

// Shows that CRLF line ends and spaces around '=' are accepted, 1 reads as true, and an unquoted
// comma stays part of the text. A quoted value's \t escape becomes a tab, which is refused as a
// control character. A bad value keeps its key's default while the other keys in the file still
// read.
const HandWritten kHandWritten[] = {
    {"Usual",
     "[Unattended]\r\nTrayIcon = true\r\n[Camera]\r\nKey = usb-cam\r\n",
     true,
     "usb-cam",
     {}},
    {"Empty", "", false, "", {}},
    {"OneAndZero", "[Unattended]\nTrayIcon=1\n", true, "", {}},
    {"UnquotedCommasAreOneText", "[Camera]\nKey=a, b\n", false, "a, b", {}},
    {"UnknownKeyAndSection",
     "[Unattended]\nTrayIcon=true\nTrayIcno=true\n[Extra]\nX=1\n",
     true,
     "",
     {"[Extra] X is not an option", "[Unattended] TrayIcno is not an option"}},
    {"KeyOutsideAnySection", "Loose=1\n", false, "", {"Loose (outside any section)"}},
    {"NotABoolean", "[Unattended]\nTrayIcon=maybe\n", false, "", {"\"maybe\", not true or false"}},
    {"ControlCharacter", "[Camera]\nKey=\"a\\tb\"\n", false, "", {"control character"}},
    {"BadValueKeepsTheOthers",
     "[Unattended]\nTrayIcon=yes please\nStartAtLogin=true\n[Camera]\nKey=cam\n",
     false,
     "cam",
     {"TrayIcon"}},
};

// Names each test instance after its row.
std::string RowName(const ::testing::TestParamInfo<HandWritten>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, HandWrittenFile, ::testing::ValuesIn(kHandWritten), RowName);

// The limit is 512 bytes, so a 513-byte key yields one problem; a newline yields a different one.
TEST(OptionsFile, CheckNamesWhatTheFileCouldNotHoldInReadsWords) {
    EXPECT_THAT(OptionsFile::Check(Everything()), IsEmpty());
    Options o = Everything();
    o.cameraKey = std::string(513, 'k');
    EXPECT_THAT(OptionsFile::Check(o), ElementsAre("[Camera] Key is longer than 512 bytes"));
    o.cameraKey = "a\nb";
    EXPECT_THAT(OptionsFile::Check(o), ElementsAre("[Camera] Key holds a control character"));
}

// A key over the limit is dropped whole, leaving the empty default rather than a shortened text.
TEST(OptionsFile, AnOverLongTextKeyIsRefusedWhole) {
    ScopedTestDir dir;
    dir.Write("options.ini", "[Camera]\nKey=" + std::string(513, 'k') + "\n");
    const OptionsFile::Reading reading = OptionsFile::Read();
    EXPECT_EQ(reading.options.cameraKey, "");
    EXPECT_THAT(reading.problems, ElementsAre(HasSubstr("longer than 512")));
}

class OddOptionsFile : public ::testing::TestWithParam<OddFile> {};

// For every odd file, Read must return the defaults with exactly one problem, and its message must
// say the file cannot be used.
TEST_P(OddOptionsFile, IsTheDefaultsWithOneMessageAndNoWait) {
    ScopedTestDir dir;
    GetParam().make(dir.File("options.ini"));
    const OptionsFile::Reading reading = OptionsFile::Read();
    EXPECT_EQ(reading.options, Options{});
    ASSERT_EQ(reading.problems.size(), 1u);
    EXPECT_THAT(reading.Message(), HasSubstr("options.ini has faults: the file cannot be used"));
}

INSTANTIATE_TEST_SUITE_P(Readers, OddOptionsFile, ::testing::ValuesIn(kOddFiles), OddFileName);

// A pipe, a device or a folder under the name stays as it is.
TEST(OptionsFile, OnlyAFileIsReplacedByAWrite) {
    // Only odd files whose cause is NotAFile are used; Write must throw FileError for each and not
    // replace it.
    for (const OddFile& odd : kOddFiles) {
        if (odd.cause != FileError::Cause::NotAFile)
            continue;
        ScopedTestDir dir;
        odd.make(dir.File("options.ini"));
        EXPECT_THROW(OptionsFile::Write(Everything()), FileError) << odd.name;
    }
}

} // namespace
