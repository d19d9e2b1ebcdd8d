/*
 * Checks that SplitLines breaks only at LF or CRLF, and that ReadAll returns a file's bytes whole
 * or raises FileError with a cause and the name as passed, for a missing file, a file above the
 * size bound, or each odd kind in kOddFiles.
 */
#include "OddFiles.h"
#include "TestDir.h"
#include "platform/FileError.h"
#include "platform/TextFile.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

TEST(SplitLines, LineEnds) {
    EXPECT_THAT(TextFile::SplitLines("a\r\nb\r\n"), ElementsAre("a", "b"));
    EXPECT_THAT(TextFile::SplitLines("a\nb"), ElementsAre("a", "b"));
    // A lone CR ends no line and stays in the text; only a CR directly before LF is dropped.
    EXPECT_THAT(TextFile::SplitLines("a\rb\r\n"), ElementsAre("a\rb"));
    EXPECT_THAT(TextFile::SplitLines("a\r"), ElementsAre("a\r"));
    // A final line end adds no empty line after it, and empty input gives no lines at all.
    EXPECT_THAT(TextFile::SplitLines("\n\r\n"), ElementsAre("", ""));
    EXPECT_THAT(TextFile::SplitLines(""), IsEmpty());
}

TEST(ReadAll, MissingFileSaysNotFound) {
    ScopedTestDir dir;
    try {
        TextFile::ReadAll("tamblix.ini");
        FAIL();
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), FileError::Cause::NotFound);
        EXPECT_STREQ(e.what(), "tamblix.ini was not found.");
    }
    // Once written, the same name reads back with its NUL byte intact, so nothing stops at a C
    // string end.
    dir.Write("tamblix.ini", std::string("x\0y", 3));
    EXPECT_EQ(TextFile::ReadAll("tamblix.ini"), std::string("x\0y", 3));
}

TEST(ReadAll, FollowsLinksAndTakesAFileOfExactlyTheBound) {
    ScopedTestDir dir;
    // The link is followed; a file of exactly kMaxFileBytes is read under the default bound and
    // under a larger one, and refused under a bound of 1000.
    const std::string full(TextFile::kMaxFileBytes, 'x');
    dir.Write("full.ini", full);
    ASSERT_EQ(::symlink("full.ini", dir.File("tamblix.ini").c_str()), 0);
    EXPECT_EQ(TextFile::ReadAll("tamblix.ini"), full);
    EXPECT_EQ(TextFile::ReadAll("tamblix.ini", 10'000'000), full);
    EXPECT_THROW(TextFile::ReadAll("tamblix.ini", 1000), FileError);
}

// Each is refused at once (a pipe without a writer would otherwise block
// for ever, and /dev/zero would fill the memory), named as given.
class NotAPlainSmallFile : public ::testing::TestWithParam<OddFile> {};

TEST_P(NotAPlainSmallFile, IsRefusedWithItsCause) {
    ScopedTestDir dir;
    GetParam().make(dir.File("tamblix.ini"));
    try {
        TextFile::ReadAll("tamblix.ini");
        FAIL() << "read";
    } catch (const FileError& e) {
        EXPECT_EQ(e.cause(), GetParam().cause) << e.what();
        EXPECT_EQ(e.fileName(), "tamblix.ini");
        EXPECT_THAT(e.what(), ::testing::HasSubstr("tamblix.ini"));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAPlainSmallFile, ::testing::ValuesIn(kOddFiles), OddFileName);

} // namespace
