#include "ThreadsAtExit.h"

#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    // Tests run the real windows without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleMock(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return EndAlone(result);
}
