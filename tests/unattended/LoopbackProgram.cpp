// The program as main() makes it, but publishing to a test's FTP server on
// 127.0.0.1 (the port in CORVALEN_TEST_FTP_PORT) instead of the service's
// host: the program that the process tests start, log in with and signal.
#include "app/DefaultComponents.h"
#include "app/ProgramMain.h"
#include "components/ClassIds.h"
#include "components/ftp/FtpComponent.h"

#include <cstdlib>

int main(int argc, char** argv) {
    const char* port = std::getenv("CORVALEN_TEST_FTP_PORT");
    ComponentRegistry registry = MakeDefaultRegistry();
    if (port) {
        const int number = std::atoi(port);
        registry.Register(ClassIds::FtpClient,
                          [number] { return std::make_unique<FtpComponent>(number); });
    }
    return RunProgram(argc, argv, std::move(registry), {.serviceHost = "127.0.0.1"});
}
