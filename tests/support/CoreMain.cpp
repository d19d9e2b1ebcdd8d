/*
 * Runs all Google Mock tests under a QCoreApplication that is destroyed before EndAlone receives
 * the result.
 */
#include "ThreadsAtExit.h"

#include <QCoreApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    int result = 0;
    {
        QCoreApplication app(argc, argv);
        ::testing::InitGoogleMock(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return EndAlone(result);
}
