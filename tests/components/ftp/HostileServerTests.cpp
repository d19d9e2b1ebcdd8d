// A server that the program does not control: no command can carry a
// second one.

#include "FtpTestSupport.h"
#include "components/ComponentError.h"
#include "components/ftp/FtpSession.h"

#include <gmock/gmock.h>

using ::testing::Not;
using ::testing::StartsWith;

namespace {

const std::string kOldIni = "Refresh Rate = 5\r\n";

struct Smuggled {
    const char* name;
    std::string command;
};

void PrintTo(const Smuggled& c, std::ostream* os) {
    *os << c.name;
}

class SmuggledCommand : public ::testing::TestWithParam<Smuggled> {};

// The session is where commands are built: whoever calls it, a command with
// a line break or a NUL in it never reaches the server, and nothing of it is
// sent.
TEST_P(SmuggledCommand, IsRefusedByTheSessionItself) {
    FtpServer server;
    server.WriteFile("x", "x");
    server.WriteFile("Corv2.ini", kOldIni);
    FtpSession session;
    session.Connect({FtpServer::kHost, server.port(), true, 2});

    EXPECT_THROW(session.Commands({"NOOP", GetParam().command}), FtpError);
    EXPECT_THROW(session.Command(GetParam().command), FtpError);

    EXPECT_EQ(server.ReadFile("Corv2.ini"), kOldIni);
    EXPECT_EQ(server.ReadFile("x"), "x");
    for (const std::string& line : server.Commands())
        EXPECT_THAT(line, Not(StartsWith("DELE"))) << "sent: " << line;
    // The connection is still good for honest commands.
    EXPECT_TRUE(session.Command("NOOP").positive());
    session.Quit();
}

INSTANTIATE_TEST_SUITE_P(Ftp, SmuggledCommand,
                         ::testing::Values(Smuggled{"CrLf", "DELE x\r\nDELE Corv2.ini"},
                                           Smuggled{"Lf", "DELE x\nDELE Corv2.ini"},
                                           Smuggled{"Cr", "DELE x\rDELE Corv2.ini"},
                                           Smuggled{"Nul", std::string("DELE x\0DELE y", 13)}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
