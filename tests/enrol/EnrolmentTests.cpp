// Enrolment against recording fakes: the claim, its retries, the give-up, and
// what is stored and opened.

#include "EnrolRig.h"
#include "OddFiles.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

class Enrol : public ::testing::Test {
protected:
    Enrol() {
        rig.pool["newUID7.ini"] = EnrolRig::IdentityText("cam7", "guest7");
        rig.pool["newUID45.ini"] = EnrolRig::IdentityText("cam45", "guest45");
    }
    EnrolRig rig;
};

// The first draw, 7, names newUID7.ini, which the fixture put in the pool, so the first attempt
// claims it and no retry happens.
TEST_F(Enrol, AClaimAtTheFirstTryStoresTheAccountAndOpensTheSignUpPage) {
    // Draws are handed out in the order listed, one per attempt.
    rig.draws.numbers = {7};

    // EnrolAccount returns true once an identity has been claimed and stored.
    EXPECT_TRUE(rig.enrolment.EnrolAccount());

    // Each status text in order, one line per step of a single successful attempt, with no "Retry
    // ..." among them.
    EXPECT_THAT(rig.status.texts,
                ElementsAre("Begin Registration...", "Connected ...", "Trying ..newUID7.ini",
                            "Disconnecting...", "Updating File...", "Ready..."));
    // The whole FTP exchange for one claim, in call order: connect, then the transfer naming the
    // local Corv2.ini and the pool file, then the call that takes the pool file, then the closing
    // calls.
    EXPECT_THAT(rig.Entries("ftp."),
                ElementsAre("ftp.put 7 \"ftp.test\"", "ftp.get 26", "ftp.call 50",
                            "ftp.put 9 \"Corv2.ini\"", "ftp.put 13 \"\"",
                            "ftp.call 54 \"Corv2.ini\" \"newUID7.ini\"",
                            "ftp.call 59 \"newUID7.ini\"", "ftp.get 26", "ftp.call 53"));
    // Stored before the box, read back after it, then the page.
    EXPECT_THAT(rig.Entries("settings.").size(), 2u);
    // The account is saved to the settings file before the box is shown.
    EXPECT_LT(rig.IndexOf("settings.save"), rig.IndexOf("box"));
    // The settings are loaded again only after the user has closed the box.
    EXPECT_LT(rig.IndexOf("box"), rig.IndexOf("settings.load"));
    // The sign-up page is opened last, after the reloaded settings.
    EXPECT_LT(rig.IndexOf("settings.load"), rig.IndexOf("link.open"));

    // The settings file is written with CRLF line ends, and the heading already in it survives the
    // update.
    const std::string file = rig.dir.Read("tamblix.ini");
    EXPECT_THAT(file, HasSubstr("Account ID = cam7\r\n"));
    EXPECT_THAT(file, HasSubstr("Reg Code = REG-cam7\r\n"));
    EXPECT_THAT(file, HasSubstr("Login = guest7\r\n"));
    EXPECT_THAT(file, HasSubstr("Heading = My camera\r\n"));
    EXPECT_EQ(rig.settings.Record().accountId, "cam7");
    // The downloaded pool file stays on disk under the local name Corv2.ini, byte for byte as it
    // was in the pool.
    EXPECT_EQ(rig.dir.Read("Corv2.ini"), EnrolRig::IdentityText("cam7", "guest7"));

    ASSERT_EQ(rig.boxes.shown.size(), 1u);
    // The temporary login sits alone on its own line between two newlines.
    EXPECT_EQ(rig.boxes.shown[0].first,
              " A new account has been created for you at corvalen.com\nYour temporary login "
              "is: \nguest7\nYou must now choose a real Login Name & Password   Click OK to "
              "continue...\n\n");
    EXPECT_EQ(rig.boxes.shown[0].second, unsigned(MB_OK));
    // The login is passed as ZoneName in the query string of the sign-up address.
    EXPECT_THAT(rig.link.opened,
                ElementsAre("http://www.corvalen.com/newuser.asp?ZoneName=guest7&Password=482"));
    // A claim removes the file from the pool, so no later user can draw the same identity.
    EXPECT_FALSE(rig.pool.contains("newUID7.ini"));
    // One attempt was made, so the counter stands at 1.
    EXPECT_EQ(rig.values.g_nEnrolAttempts, 1);
    // The window is ended only on give-up, never on success.
    EXPECT_FALSE(rig.windowEnded);
}

// The start branch runs in this order: the welcome box, then seeding, then enrolment. Two boxes
// result, the welcome and the account box.
TEST_F(Enrol, StartsBranchWelcomesThenSeedsFromTheTimeThenEnrols) {
    rig.draws.numbers = {7};
    EXPECT_TRUE(rig.enrolment.RunStartBranch());
    ASSERT_EQ(rig.boxes.shown.size(), 2u);
    EXPECT_EQ(rig.boxes.shown[0].first,
              "Welcome to Corvalen\n\nClick OK to automatically create a FREE page for you at "
              "corvalen.com\nand send the first image to your page");
    EXPECT_EQ(rig.boxes.shown[0].second, unsigned(MB_OK));
    // Exactly one seed is set during the whole branch.
    EXPECT_THAT(rig.draws.seeds, ElementsAre(1714564800u));
    // IndexOf("box") finds the welcome box, which comes before enrolment writes its first status.
    EXPECT_LT(rig.IndexOf("box"), rig.IndexOf("status Begin Registration..."));
}

// A refused delete means another user took newUID45.ini between download and claim, so the attempt
// fails and the next draw is tried.
TEST_F(Enrol, AClaimThatFailsOnceThenSucceedsGivesOneAccountBoxAndOneOpen) {
    rig.refuseDeletes = {"newUID45.ini"}; // someone else was quicker
    // 450 keeps its first two digits and names newUID45.ini; the second draw, 7, names
    // newUID7.ini.
    rig.draws.numbers = {450, 7};

    EXPECT_TRUE(rig.enrolment.EnrolAccount());

    EXPECT_THAT(rig.status.texts,
                ElementsAre("Begin Registration...", "Connected ...", "Trying ..newUID45.ini",
                            "Retry ...", "Begin Registration...", "Connected ...",
                            "Trying ..newUID7.ini", "Disconnecting...", "Updating File...",
                            "Ready..."));
    // Only the successful attempt shows a box and opens a page; the failed claim shows neither.
    EXPECT_EQ(rig.boxes.shown.size(), 1u);
    EXPECT_EQ(rig.link.opened.size(), 1u);
    EXPECT_EQ(rig.Calls(CFtpClient::kConnect), 1); // the retry uses the open connection
    EXPECT_EQ(rig.settings.Record().accountId, "cam7");
    // One failed attempt plus one success gives a count of 2.
    EXPECT_EQ(rig.values.g_nEnrolAttempts, 2);
}

// A failed download is not a claim: the pool file is never taken and the next draw is tried.
TEST_F(Enrol, AFailedDownloadDeletesNothing) {
    rig.failDownloads = {"newUID7.ini"};
    // A leftover local copy that holds no identity lies where downloads land; the failed download
    // must not be read from it as if it had arrived.
    rig.dir.Write("Corv2.ini", "Refresh Rate = 3\r\n");
    rig.draws.numbers = {7, 45};

    EXPECT_TRUE(rig.enrolment.EnrolAccount());

    EXPECT_TRUE(rig.pool.contains("newUID7.ini"));
    // Only the second pool file appears among the "ftp.call 59" entries; the first, whose download
    // failed, was never passed to that call.
    EXPECT_THAT(rig.Entries("ftp.call 59"), ElementsAre("ftp.call 59 \"newUID45.ini\""));
    EXPECT_THAT(rig.status.texts, Contains("Retry ..."));
    // The account comes from the second file, not from the stale local copy.
    EXPECT_EQ(rig.settings.Record().accountId, "cam45");
}

// An identity file that names no plain account is treated like one without
// an account: it stays in the pool (no DELE) and the attempt fails. A plain
// account ID is letters, digits, "_", "-" and "." and at most 64 of them,
// not starting with "." and not the placeholder; the registration code and
// the login are at most 128 bytes without control characters.
struct IdentityCase {
    const char* name;
    std::string file;
};

// googletest prints each parameter by its case name, not by its raw bytes.
void PrintTo(const IdentityCase& c, std::ostream* os) {
    *os << c.name;
}

// The same fixture, run once for each unclaimable identity file.
class UnclaimableIdentity : public Enrol, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(UnclaimableIdentity, IsLeftInThePoolAndTheNextFileIsTried) {
    // The bad file replaces newUID7.ini, and newUID45.ini stays valid, so draw 7 fails and draw 45
    // succeeds.
    rig.pool["newUID7.ini"] = GetParam().file;
    rig.draws.numbers = {7, 45};

    EXPECT_TRUE(rig.enrolment.EnrolAccount());

    EXPECT_TRUE(rig.pool.contains("newUID7.ini"));
    EXPECT_THAT(rig.Entries("ftp.call 59"), ElementsAre("ftp.call 59 \"newUID45.ini\""));
    EXPECT_THAT(rig.status.texts, Contains("Retry ..."));
    EXPECT_EQ(rig.settings.Record().accountId, "cam45");
    // The registration code and the login also come from the second file, so nothing from the
    // rejected file reaches the settings.
    EXPECT_EQ(rig.settings.Record().regCode, "REG-cam45");
    EXPECT_EQ(rig.settings.Record().login, "guest45");
    EXPECT_EQ(rig.values.g_nEnrolAttempts, 2);
}

// TrailingCarriageReturn leaves a CR inside the ID, because only the CR of the final CRLF is
// stripped. SixtyFiveCharacters is one over the 64 limit, and the two TooLong cases are one over
// 128.
INSTANTIATE_TEST_SUITE_P(
    Enrol, UnclaimableIdentity,
    ::testing::Values(
        IdentityCase{"NoAccountIdLine", "NewRegID = R\r\nNewLogin = nobody\r\n"},
        IdentityCase{"EmptyAccountId", "NewUID =\r\nNewLogin = nobody\r\n"},
        IdentityCase{"ParentFolder", EnrolRig::IdentityText("../x", "guest")},
        IdentityCase{"Slash", EnrolRig::IdentityText("a/b", "guest")},
        IdentityCase{"TrailingCarriageReturn", "NewUID = cam7\r\r\nNewLogin = guest\r\n"},
        IdentityCase{"LeadingSpace", EnrolRig::IdentityText(" cam7", "guest")},
        IdentityCase{"ThePlaceholder", EnrolRig::IdentityText("Unregistered", "guest")},
        IdentityCase{"LeadingDot", EnrolRig::IdentityText(".cam7", "guest")},
        IdentityCase{"SixtyFiveCharacters", EnrolRig::IdentityText(std::string(65, 'c'), "guest")},
        IdentityCase{"NotAscii", EnrolRig::IdentityText("c\xc3\xa4m7", "guest")},
        IdentityCase{"LoginWithAnEscape", EnrolRig::IdentityText("cam7", "guest\x1b[2J")},
        IdentityCase{"LoginWithATab", EnrolRig::IdentityText("cam7", "gu\test")},
        IdentityCase{"LoginTooLong", EnrolRig::IdentityText("cam7", std::string(129, 'g'))},
        IdentityCase{"RegCodeTooLong",
                     "NewUID = cam7\r\nNewRegID = " + std::string(129, 'r') + "\r\n"},
        IdentityCase{"RegCodeWithADelete", "NewUID = cam7\r\nNewRegID = R\x7f\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The longest plain name, with every kind of character it may hold, and a
// login of spaces and "&" (the sign-up address encodes them).
TEST_F(Enrol, APlainAccountOfSixtyFourCharactersIsClaimed) {
    // The ID is 9 + 55 = 64 characters, exactly the limit, and holds a letter, a digit, "_", "-"
    // and ".".
    const std::string id = "Cam_7-x.y" + std::string(55, '9');
    // The registration code is exactly 128 bytes. The login is 120 spaces plus "& co", 124 bytes,
    // so it stays under 128.
    rig.pool["newUID7.ini"] = "NewUID = " + id + "\r\nNewRegID = " + std::string(128, 'r') +
                              "\r\nNewLogin = " + std::string(120, ' ') + "& co\r\n";
    rig.draws.numbers = {7};
    EXPECT_TRUE(rig.enrolment.EnrolAccount());
    EXPECT_FALSE(rig.pool.contains("newUID7.ini"));
    EXPECT_EQ(rig.settings.Record().accountId, id);
}

TEST_F(Enrol, FiftyFailedClaimsThenTheGiveUpEndsTheWindow) {
    // An empty pool makes every download fail, so each attempt is a failed claim.
    rig.pool.clear();

    EXPECT_FALSE(rig.enrolment.EnrolAccount());

    // 50 attempts each download once; the give-up attempt reaches no pool file at all.
    EXPECT_EQ(rig.Calls(CFtpClient::kGetFile), 50);
    EXPECT_EQ(rig.Calls(CFtpClient::kDeleteFile), 0); // nothing was received
    EXPECT_EQ(std::count(rig.status.texts.begin(), rig.status.texts.end(), "Retry ..."), 50);
    // The counter is raised before the limit is checked, so the give-up attempt counts too: 50 + 1
    // = 51.
    EXPECT_EQ(rig.values.g_nEnrolAttempts, 51);
    ASSERT_EQ(rig.boxes.shown.size(), 1u);
    EXPECT_EQ(rig.boxes.shown[0].first, "Unable to get ID, please try again later.");
    EXPECT_TRUE(rig.windowEnded);
    // rig.connected is false, so no connection stays open after the give-up.
    EXPECT_FALSE(rig.connected); // the idle connection is closed
    EXPECT_THAT(rig.link.opened, IsEmpty());
    // The settings file still holds the placeholder account.
    EXPECT_THAT(rig.dir.Read("tamblix.ini"), HasSubstr("Account ID = Unregistered\r\n"));
    // The last words: the give-up box and the end of the window, after the
    // 50th attempt's retry and nothing in between that reaches the pool.
    const auto& log = rig.log.entries();
    // At least three entries must exist before the last two can be checked.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.back(), "window.end");
    EXPECT_EQ(log[log.size() - 2], "box");
}

// A counter starting at 49 allows one more real attempt (the 50th); the next attempt is the 51st
// and gives up.
TEST_F(Enrol, AttemptsCountAcrossTheRun) {
    rig.values.g_nEnrolAttempts = 49;
    rig.pool.clear();
    EXPECT_FALSE(rig.enrolment.EnrolAccount());
    EXPECT_EQ(rig.Calls(CFtpClient::kGetFile), 1);
    EXPECT_TRUE(rig.windowEnded);

    // Once given up, every further try gives up at once.
    rig.windowEnded = false;
    // The counter is already over the limit, so this call gives up without a download and the
    // GetFile count stays at 1.
    EXPECT_FALSE(rig.enrolment.EnrolAccount());
    EXPECT_EQ(rig.Calls(CFtpClient::kGetFile), 1);
    EXPECT_TRUE(rig.windowEnded);
}

TEST_F(Enrol, AFailedConnectShowsAsAFailedClaimAndTheNextAttemptConnectsAgain) {
    // Connecting fails until the script below lifts the refusal.
    rig.refuseConnect = true;
    rig.draws.numbers = {7, 7};
    // The script runs on each host-name put. On the second attempt one connect has already been
    // made, so the refusal is lifted just before the second connect.
    rig.ftp.SetScript(CFtpClient::kHostName, CallKind::PropertyPut, [this](auto) {
        // The server is back for the second attempt.
        if (rig.Calls(CFtpClient::kConnect) == 1)
            rig.refuseConnect = false;
        return Variant();
    });

    EXPECT_TRUE(rig.enrolment.EnrolAccount());

    // A refused connect still shows "Connected ..." and "Trying ..", so its status texts match
    // those of a refused claim.
    EXPECT_THAT(rig.status.texts,
                ElementsAre("Begin Registration...", "Connected ...", "Trying ..newUID7.ini",
                            "Retry ...", "Begin Registration...", "Connected ...",
                            "Trying ..newUID7.ini", "Disconnecting...", "Updating File...",
                            "Ready..."));
    // Unlike a failed claim on an open connection, a failed connect leaves nothing to reuse, so
    // the next attempt connects again.
    EXPECT_EQ(rig.Calls(CFtpClient::kConnect), 2);
    EXPECT_EQ(rig.settings.Record().accountId, "cam7");
}

TEST_F(Enrol, TheSignUpAddressCarriesTheLoginEncoded) {
    rig.pool["newUID7.ini"] = EnrolRig::IdentityText("cam7", "my cam & co");
    rig.draws.numbers = {7};
    EXPECT_TRUE(rig.enrolment.EnrolAccount());
    // Space becomes %20 and "&" becomes %26, so the login cannot cut the query short.
    EXPECT_THAT(rig.link.opened,
                ElementsAre("http://www.corvalen.com/newuser.asp?ZoneName=my%20cam%"
                            "20%26%20co&Password=482"));
    // The box shows the login as it is, not encoded.
    EXPECT_THAT(rig.boxes.shown[0].first, HasSubstr("\nmy cam & co\n"));
}

TEST_F(Enrol, ASettingsFileThatCannotBeWrittenStopsBeforeTheBoxAndThePage) {
    rig.draws.numbers = {7};
    rig.settings.failSave = true;
    // The save failure surfaces as a FileError out of EnrolAccount, not as a false result.
    EXPECT_THROW(rig.enrolment.EnrolAccount(), FileError);
    EXPECT_THAT(rig.boxes.shown, IsEmpty());
    EXPECT_THAT(rig.link.opened, IsEmpty());
    // The settings file keeps the placeholder account.
    EXPECT_THAT(rig.dir.Read("tamblix.ini"), HasSubstr("Account ID = Unregistered\r\n"));
}

// The download reports success, but what lies under the local name is no
// identity file: the read refuses it at once, enrolment stops with that
// error, and nothing is claimed, stored, shown or opened.
class OddIdentityFile : public Enrol, public ::testing::WithParamInterface<OddFile> {};

// Every odd-file kind gets the same checks: the error's cause matches the kind, and nothing is
// taken from the pool.
TEST_P(OddIdentityFile, StopsEnrolmentAndClaimsNothing) {
    rig.draws.numbers = {7};
    // The fake GetFile builds the odd entry at the local path named by its first argument, then
    // returns 0 without fetching anything.
    rig.ftp.SetScript(CFtpClient::kGetFile, CallKind::Method, [this](std::span<const Variant> a) {
        GetParam().make(rig.dir.File(a[0].toText()));
        return Variant::Int16(0);
    });
    try {
        rig.enrolment.EnrolAccount();
        // Reached only if EnrolAccount returned without throwing.
        FAIL() << "no error";
    } catch (const FileError& e) {
        // The error's cause must be the one this kind of entry calls for; e.what() is printed if
        // it is not.
        EXPECT_EQ(e.cause(), GetParam().cause) << e.what();
    }
    EXPECT_TRUE(rig.pool.contains("newUID7.ini"));
    // No delete call was made, so the pool file is still unclaimed.
    EXPECT_EQ(rig.Calls(CFtpClient::kDeleteFile), 0);
    EXPECT_THAT(rig.boxes.shown, IsEmpty());
    EXPECT_THAT(rig.link.opened, IsEmpty());
    EXPECT_THAT(rig.dir.Read("tamblix.ini"), HasSubstr("Account ID = Unregistered\r\n"));
}

// kOddFiles supplies the cases, and OddFileName names each test instance.
INSTANTIATE_TEST_SUITE_P(Kinds, OddIdentityFile, ::testing::ValuesIn(kOddFiles), OddFileName);

} // namespace
