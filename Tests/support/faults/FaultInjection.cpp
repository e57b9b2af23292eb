/*
 * Runs the current test a second time in a child process with the fault shim preloaded, and arms
 * that shim from inside the child. An environment variable tells the two processes apart. The
 * shim's functions are looked up by name at run time, so arming is possible only where the library
 * was loaded.
 */
#include "FaultInjection.h"

#include "Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace TestSupport {

namespace {

constexpr const char* kChildVariable = "GEODRIFT_FAULT_CHILD";

template <typename F> F shimFunction(const char* aName)
{
    return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, aName));
}

} // namespace

bool FaultInjection::InChild()
{
    if (std::getenv(kChildVariable)) {
        // A child started without the shim would pass without testing anything.
        if (!shimFunction<void (*)()>("geodrift_fault_disarm"))
            ADD_FAILURE() << "the fault shim is not loaded";
        return true;
    }
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
    // A preloaded library comes ahead of the ASan runtime, which would otherwise stop the child at
    // startup. Options already in the environment follow after the colon and are kept.
    std::string asan = "verify_asan_link_order=0";
    if (const char* options = std::getenv("ASAN_OPTIONS"))
        asan += std::string(":") + options;
    // The pid is written out because "/proc/self" would name the shell that runs the command.
    const std::string command = std::string(kChildVariable) +
                                "=1 LD_PRELOAD=" + shellQuote(GEODRIFT_FAULT_SHIM) +
                                " ASAN_OPTIONS=" + shellQuote(asan) + " /proc/" + std::to_string(::getpid()) +
                                "/exe --gtest_filter=" + shellQuote(filter) + " 2>&1";
    std::string output;
    const int status = run(command, &output);
    EXPECT_EQ(status, 0) << "under the fault shim:\n" << output;
    // A filter that matches no test also exits with 0, so the status alone does not prove that the
    // test ran.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << "under the fault shim:\n" << output;
    return false;
}

FaultInjection::FaultInjection(const std::string& aPrefix, std::initializer_list<ECall> aCalls, int aErrno)
{
    unsigned calls = 0;
    for (const ECall call : aCalls)
        calls |= call;
    if (const auto arm = shimFunction<void (*)(const char*, unsigned, int)>("geodrift_fault_arm"))
        arm(aPrefix.c_str(), calls, aErrno);
    else
        ADD_FAILURE() << "the fault shim is not loaded";
}

FaultInjection::~FaultInjection()
{
    if (const auto disarm = shimFunction<void (*)()>("geodrift_fault_disarm"))
        disarm();
}

} // namespace TestSupport
