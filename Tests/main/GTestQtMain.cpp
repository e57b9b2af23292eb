// The main of Qt test programs: a headless application object for the whole run, so that Qt's
// event loop, timers and queued connections work, and file names decode as UTF-8.
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <clocale>

int main(int argc, char** argv)
{
    // CTest sets these; a test program started by hand or listed at build time gets them here.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("LC_ALL"))
        qputenv("LC_ALL", "C.UTF-8");
    std::setlocale(LC_ALL, "");

    TestApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
