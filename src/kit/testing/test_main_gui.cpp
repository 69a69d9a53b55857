#include "kit/testing/test_environment.h"

#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    vantrel::testing::isolateEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
