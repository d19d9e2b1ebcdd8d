/*
 * Checks FtpTranscript. It records the FTP dialogue as lines marked "> " for sent and "< " for
 * received, masks PASS and ACCT arguments in any letter case, and turns control bytes into "?". It
 * keeps only the last kMaxLines lines, cuts each to kMaxLineBytes, and empties on Take. The last
 * test reads the lines through the component's IFtpTranscript after a refused STOR.
 */
#include "FtpTestSupport.h"
#include "components/ComponentError.h"
#include "components/ftp/FtpTranscript.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

TEST(FtpTranscript, KeepsEachLineOnceWithoutThePassword) {
    FtpTranscript transcript;
    using D = FtpTranscript::Direction;
    transcript.Add(D::Sent, "USER anonymous\r\n");
    transcript.Add(D::Received, "331 Username ok, send password.\r\n");
    transcript.Add(D::Sent, "PASS ftp@example.com\r\n");
    transcript.Add(D::Sent, "pass lower-case secret\r\n");
    transcript.Add(D::Sent, "ACCT billing-42\r\n");
    // PASSIVE begins with PASS but is another word, so its argument is kept.
    transcript.Add(D::Sent, "PASSIVE is not a password\r\n");
    // One received chunk with two replies becomes two lines, and the escape and tab bytes come out
    // as "?".
    transcript.Add(D::Received, "230-Welcome\r\n230 \x1b[31mLogin\tsuccessful.\r\n");
    EXPECT_THAT(transcript.Take(),
                ElementsAre("> USER anonymous", "< 331 Username ok, send password.", "> PASS ****",
                            "> pass ****", "> ACCT ****", "> PASSIVE is not a password",
                            "< 230-Welcome", "< 230 ?[31mLogin?successful."));
    // Take hands over the lines and clears them, so a second Take is empty.
    EXPECT_THAT(transcript.Take(), ::testing::IsEmpty());
}

TEST(FtpTranscript, KeepsTheLastLinesAndCutsLongOnes) {
    FtpTranscript transcript;
    for (size_t i = 0; i < FtpTranscript::kMaxLines + 10; ++i)
        transcript.Add(FtpTranscript::Direction::Sent, "NOOP " + std::to_string(i) + "\r\n");
    transcript.Add(FtpTranscript::Direction::Received, std::string(10000, 'x') + "\r\n");
    const std::vector<std::string> lines = transcript.Take();
    ASSERT_EQ(lines.size(), FtpTranscript::kMaxLines);
    // kMaxLines + 10 sends plus one received line exceed the limit by 11, so NOOP 0 to NOOP 10 are
    // dropped.
    EXPECT_EQ(lines.front(), "> NOOP 11");
    // The 10000-byte line is cut to kMaxLineBytes, plus the two bytes of its "< " prefix.
    EXPECT_EQ(lines.back().size(), 2 + FtpTranscript::kMaxLineBytes);
}

// What the pass log keeps of a failed send: the dialogue with a real server,
// as the component hands it to its host.
TEST(FtpTranscript, TheComponentTellsItsHostWhatWasSaid) {
    // The server refuses STOR, so the send throws and the transcript ends with the 550 reply.
    FtpFixture f({FtpServer::Fault::RefuseStor});
    IFtpTranscript* transcript = Query<IFtpTranscript>(&f.component);
    ASSERT_NE(transcript, nullptr);
    f.Connect();
    f.dir.Write("corvalen.jpg", MakeJpeg(2000));
    f.ftp.SetLocalFile("corvalen.jpg");
    f.ftp.SetRemoteFile("acc42.jpg");
    EXPECT_THROW(f.ftp.SetTransferAction(CFtpClient::kSend), ComponentError);
    const std::vector<std::string> lines = transcript->TakeTranscript();
    EXPECT_THAT(lines, Contains("> USER anonymous"));
    EXPECT_THAT(lines, Contains("> PASS ****"));
    EXPECT_THAT(lines, Contains(::testing::StartsWith("> STOR ")));
    EXPECT_THAT(lines, Contains(::testing::StartsWith("< 550")));
    for (const std::string& line : lines)
        EXPECT_THAT(line, Not(HasSubstr("@"))) << "the anonymous password is kept";
    f.ftp.Disconnect();
    // Recording goes on after a Take, so the QUIT sent by Disconnect shows up in the next one.
    EXPECT_THAT(transcript->TakeTranscript(), Contains("> QUIT"));
}

} // namespace
