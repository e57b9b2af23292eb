// The main of the program's test programs: before anything of Qt runs, the process gets a home
// of its own (IsolatedHome) and the system user-interface language de-DE; then, for the whole run,
// a headless QApplication for the tests with widgets (GEODRIFT_TEST_WIDGETS) or a
// QCoreApplication for those without.
#include "IsolatedHome.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <clocale>

// Under AddressSanitizer: the leaks of Qt's headless platform are known (the suppressions file is
// also handed to the programs the tests start). Unused in other builds.
extern "C" __attribute__((used)) const char* __lsan_default_options()
{
    return "suppressions=" GEODRIFT_LSAN_SUPPRESSIONS;
}

int main(int argc, char** argv)
{
    const IsolatedHome home;
    home.apply();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LANGUAGE", "de_DE");
    if (!qEnvironmentVariableIsSet("LC_ALL"))
        qputenv("LC_ALL", "C.UTF-8");
    std::setlocale(LC_ALL, "");

    TestApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
