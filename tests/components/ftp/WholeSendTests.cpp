#include "TestDir.h"
#include "components/ftp/WholeSend.h"

#include <fstream>
#include <gmock/gmock.h>
#include <map>
#include <set>

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

std::string ReadLocal(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A server in memory that answers like a real one, with switches for the
// refusals and habits that real servers have. It records what a viewer of
// the final name would have seen after each command.
class FakeFtp : public IFtpCommands {
public:
    std::map<std::string, std::string> files;
    std::vector<std::string> log;
    std::string watched = "a.jpg";
    std::vector<std::string> seen; // the watched file after each command ("-": missing)
    bool refuseOtherNames = false; // STOR only to the watched name
    bool refuseRename = false;
    bool refuseOverwrite = false; // neither STOR nor RNTO onto an existing file
    bool autoRename = false;      // STOR onto an existing file lands as "name.1", 226
    bool refuseDele = false;
    bool storeTimesOut = false;
    bool offersMdtm = true;
    std::map<std::string, int> times; // a modification time of each file
    int clock = 0;

    // Local files hold their own name, so sizes and contents are real.
    void Store(const std::string& remote, const std::string& localPath,
               const FtpProgress&) override {
        log.push_back("STOR " + remote);
        Look(); // the upload begins
        Look(); // and takes a while
        const std::string local = ReadLocal(localPath);
        if (storeTimesOut) {
            files[remote] = "partial";
            throw FtpError("timeout", 28, 0, true);
        }
        if (refuseOtherNames && remote != watched)
            throw FtpError("refused", 25, 553, false);
        if (files.contains(remote) && refuseOverwrite)
            throw FtpError("refused", 25, 553, false);
        const std::string name = files.contains(remote) && autoRename ? remote + ".1" : remote;
        files[name] = local;
        times[name] = ++clock;
        Look();
    }

    std::vector<FtpReply> Commands(const std::vector<std::string>& commands) override {
        std::vector<FtpReply> replies;
        std::string from;
        for (const std::string& c : commands) {
            log.push_back(c);
            const std::string verb = c.substr(0, 4), arg = c.substr(5);
            long code = 500;
            if (verb == "RNFR") {
                from = refuseRename || !files.contains(arg) ? "" : arg;
                code = refuseRename ? 502 : from.empty() ? 550 : 350;
            } else if (verb == "RNTO") {
                if (from.empty())
                    code = 503;
                else if (refuseOverwrite && files.contains(arg))
                    code = 553;
                else {
                    files[arg] = files[from];
                    times[arg] = times[from];
                    files.erase(from);
                    code = 250;
                }
                from.clear();
            } else if (verb == "DELE") {
                code = refuseDele ? 550 : files.erase(arg) ? 250 : 550;
            } else if (verb == "SIZE") {
                code = files.contains(arg) ? 213 : 550;
                replies.push_back({code, code == 213 ? std::to_string(files[arg].size()) : ""});
                Look();
                continue;
            } else if (verb == "MDTM") {
                code = !offersMdtm ? 502 : files.contains(arg) ? 213 : 550;
                replies.push_back({code, code == 213 ? std::to_string(times[arg]) : ""});
                Look();
                continue;
            }
            replies.push_back({code, ""});
            Look();
        }
        return replies;
    }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& [name, bytes] : files)
            names.insert(name);
        return names;
    }

private:
    void Look() { seen.push_back(files.contains(watched) ? files[watched] : "-"); }
};

// Local files named after what they hold.
void WriteLocalFiles(ScopedTestDir& dir) {
    for (const char* name : {"new", "first", "second"})
        dir.Write(name, name);
}

class WholeSendTest : public ::testing::Test {
protected:
    WholeSendTest() { WriteLocalFiles(dir); }
    ScopedTestDir dir;
    FakeFtp ftp;
    WholeSend send{ftp};
    void Send(const std::string& local = "new") { send.Send(local, "a.jpg", nullptr); }
    // Commands sent since `from` that start with `verb`.
    std::vector<std::string> Sent(const std::string& verb, size_t from = 0) const {
        std::vector<std::string> out;
        for (size_t i = from; i < ftp.log.size(); ++i)
            if (ftp.log[i].starts_with(verb))
                out.push_back(ftp.log[i]);
        return out;
    }
};

TEST_F(WholeSendTest, TemporaryNamesAreNewForEachSendAndKeepTheExtension) {
    ftp.files["a.jpg"] = "old";
    Send("first");
    Send("second");
    const auto stores = Sent("STOR ");
    ASSERT_EQ(stores.size(), 2u);
    EXPECT_NE(stores[0], stores[1]);
    EXPECT_THAT(stores[0], AllOf(StartsWith("STOR a."), EndsWith(".jpg")));
    EXPECT_EQ(ftp.files, (std::map<std::string, std::string>{{"a.jpg", "second"}}));
    EXPECT_THAT(ftp.seen, Not(Contains("-"))); // never missing on a plain server
}

TEST_F(WholeSendTest, ALeftoverFromAnEarlyRunIsNeitherInTheWayNorPublished) {
    ftp.files["a.jpg"] = "old";
    ftp.files["a.jpg.part"] = "stale";
    ftp.files["a.part-00000000.jpg"] = "stale";
    ftp.refuseOverwrite = true;
    Send();
    EXPECT_EQ(ftp.files["a.jpg"], "new");
    EXPECT_EQ(ftp.Names(), (std::set<std::string>{"a.jpg", "a.jpg.part", "a.part-00000000.jpg"}));
}

struct ServerCase {
    const char* name;
    std::function<void(FakeFtp&)> configure;
    bool oldFile;
    std::string published;    // what a.jpg holds afterwards ("-": missing)
    std::string error;        // a part of the raised text; empty: no error
    size_t longestGap;        // steps in a row during which a.jpg is missing
    std::string stray = {};   // the start of the one file left besides a.jpg, reported
    std::string warning = {}; // a part of the warning of a send that landed
};

void PrintTo(const ServerCase& c, std::ostream* os) {
    *os << c.name;
}

class Servers : public ::testing::TestWithParam<ServerCase> {};

// What matters on every kind of server: the final name holds the new bytes
// (or the old ones, and the send says why), nothing else is left, and the
// page misses its picture for as short a time as the server allows.
TEST_P(Servers, LandTheSendOrSayWhy) {
    const ServerCase& c = GetParam();
    ScopedTestDir dir;
    WriteLocalFiles(dir);
    FakeFtp ftp;
    c.configure(ftp);
    if (c.oldFile)
        ftp.files["a.jpg"] = "old";
    WholeSend send(ftp);
    std::string error;
    try {
        send.Send("new", "a.jpg", nullptr);
    } catch (const FtpError& e) {
        error = e.what();
    }
    if (c.error.empty())
        EXPECT_EQ(error, "");
    else
        EXPECT_THAT(error, HasSubstr(c.error));
    if (c.warning.empty())
        EXPECT_EQ(send.warning(), "");
    else
        EXPECT_THAT(send.warning(), HasSubstr(c.warning));
    EXPECT_EQ(ftp.files.contains("a.jpg") ? ftp.files["a.jpg"] : "-", c.published);
    std::set<std::string> others = ftp.Names();
    others.erase("a.jpg");
    if (c.stray.empty()) {
        EXPECT_THAT(others, ::testing::IsEmpty());
    } else {
        ASSERT_EQ(others.size(), 1u);
        EXPECT_THAT(*others.begin(), StartsWith(c.stray));
    }
    size_t gap = 0, longest = 0;
    for (const std::string& s : ftp.seen) {
        gap = s == "-" ? gap + 1 : 0;
        longest = std::max(longest, gap);
    }
    if (c.oldFile) {
        EXPECT_LE(longest, c.longestGap);
    }
}

const auto kServers = ::testing::Values(
    ServerCase{"Plain", [](FakeFtp&) {}, true, "new", "", 0},
    ServerCase{"FirstPublication", [](FakeFtp&) {}, false, "new", "", 0},
    // The old file is moved aside for one rename (its RNFR and RNTO).
    ServerCase{"NoRenameOntoAnExistingFile", [](FakeFtp& f) { f.refuseOverwrite = true; }, true,
               "new", "", 2},
    ServerCase{"NoTemporaryNames", [](FakeFtp& f) { f.refuseOtherNames = true; }, true, "new", "",
               0},
    ServerCase{"NoRenaming", [](FakeFtp& f) { f.refuseRename = true; }, true, "new", "", 0},
    // Neither rename nor overwrite, but delete: missing for one upload (after
    // the DELE, and while the STOR runs).
    ServerCase{"OnlyDeleteThenUpload",
               [](FakeFtp& f) {
                   f.refuseRename = true;
                   f.refuseOverwrite = true;
               },
               true, "new", "", 3},
    ServerCase{"NeverReplaces",
               [](FakeFtp& f) {
                   f.refuseRename = true;
                   f.refuseOverwrite = true;
                   f.refuseDele = true;
                   f.refuseOtherNames = true;
               },
               true, "old", "refuses to replace a.jpg", 0},
    ServerCase{"AutoRenameWithoutRenaming",
               [](FakeFtp& f) {
                   f.autoRename = true;
                   f.refuseRename = true;
                   f.refuseOtherNames = true;
               },
               true, "old", "kept the old a.jpg", 0, "a.jpg.1"},
    ServerCase{"AutoRenameWithRenaming", [](FakeFtp& f) { f.autoRename = true; }, true, "new", "",
               0},
    // Published all the same: a leftover is a warning, not a failed send.
    ServerCase{"NoRenameNoDelete",
               [](FakeFtp& f) {
                   f.refuseRename = true;
                   f.refuseDele = true;
               },
               false, "new", "", 0, "a.part-",
               "a.jpg is sent, but the server refuses to remove the temporary file a.part-"},
    ServerCase{"NoRenameOntoAnExistingFileNoDelete",
               [](FakeFtp& f) {
                   f.refuseOverwrite = true;
                   f.refuseDele = true;
               },
               true, "new", "", 2, "a.old-",
               "a.jpg is sent, but the server refuses to remove the old copy a.old-"});

INSTANTIATE_TEST_SUITE_P(Fake, Servers, kServers,
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WholeSendTest, WhatTheServerRefusedIsNotTriedAgain) {
    ftp.files["a.jpg"] = "old";
    ftp.refuseOtherNames = true;
    auto habits = std::make_shared<ServerHabits>();
    send.UseHabits(habits);
    Send("first");
    const size_t second = ftp.log.size();
    WholeSend later(ftp); // a later connection to the same server
    later.UseHabits(habits);
    later.Send("second", "a.jpg", nullptr);
    EXPECT_EQ(Sent("STOR ", second), std::vector<std::string>{"STOR a.jpg"});
    EXPECT_EQ(ftp.files["a.jpg"], "second");
}

TEST_F(WholeSendTest, AFailedUploadKeepsTheOldFileAndRemovesItsTemporaryOne) {
    ftp.files["a.jpg"] = "old";
    ftp.storeTimesOut = true;
    EXPECT_THROW(Send(), FtpError);
    EXPECT_EQ(ftp.files, (std::map<std::string, std::string>{{"a.jpg", "old"}}));
}

} // namespace
