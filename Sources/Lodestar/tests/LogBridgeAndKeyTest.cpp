// The engine's log lines in the application's log, and the update service's access key.

#include <Lodestar/ChartfixLogAdapter.h>
#include <Lodestar/ZelkoKeys.h>

#include <Chartfix/ChartfixLog.h>

#include <Logger/LogCapture.h>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Sends one message per level through the log adapter and reads it back from the captured
// application log, first directly and then through the engine's logging facade. The second half
// asks for the update service key while an environment variable is set for the length of a scope.
// It checks the value returned and that the key stays out of the log.
struct BridgeCase
{
    const char* name;
    std::function<void(ChartfixLogAdapter&, const std::string&)> call;
    const char* kind;
    std::uint32_t code;
};

TEST(ChartfixLogBridge, EveryLevelReachesTheLogUnderTheEngineTag)
{
    const BridgeCase cases[] = {
        {"information", [](ChartfixLogAdapter& a, const std::string& t) { a.LogInformation(t); }, "INFO", 0},
        {"error", [](ChartfixLogAdapter& a, const std::string& t) { a.LogError(t); }, "ERROR", 0x20000D2},
        {"warning", [](ChartfixLogAdapter& a, const std::string& t) { a.LogWarning(t); }, "WARNING", 0},
        {"exception", [](ChartfixLogAdapter& a, const std::string& t) { a.LogException(t); }, "EXCEPTION",
         0x20000D2},
        {"trace", [](ChartfixLogAdapter& a, const std::string& t) { a.LogTrace(t); }, "TRACE", 0},
    };
    ChartfixLogAdapter bridge;
    for (const auto& c : cases) {
        LogCapture log;
        // UTF-8, and only up to the first zero byte.
        c.call(bridge, std::string("CChartfixEngine::Run \xc3\xa4 ") + c.name + std::string("\0tail", 5));
        // For the error case the text arrives as "CChartfixEngine::Run ä error". The two bytes c3
        // a4 become one character, and the tail behind the zero byte is gone.
        const auto entries = log.entries();
        ASSERT_EQ(entries.size(), 1u) << c.name;
        EXPECT_EQ(entries[0].tag, "ChartfixEngine");
        EXPECT_EQ(entries[0].text, QString::fromUtf8("CChartfixEngine::Run ä ") + c.name);
        EXPECT_EQ(entries[0].kind, c.kind);
        EXPECT_EQ(entries[0].code, c.code);
    }
}

// The facade forwards only while a logger is registered, so the line logged after CleanLogger must
// not arrive.
TEST(ChartfixLogBridge, RegisteredWithTheEngineFacade)
{
    LogCapture log;
    ChartfixLog::RegisterLogger(boost::make_shared<ChartfixLogAdapter>());
    ChartfixLog::LogError(ChartfixLog::CreateLogMsg("CJob::Execute failed %d", 7));
    ChartfixLog::CleanLogger();
    ChartfixLog::LogInfo("dropped");
    EXPECT_TRUE(log.contains("ChartfixEngine", "CJob::Execute failed 7"));
    EXPECT_FALSE(log.contains("ChartfixEngine", "dropped"));
}

// Sets an environment variable for one test.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* aName, const char* aValue) : iName(aName)
    {
        // The old value is copied before setenv runs, because the pointer from getenv may not
        // survive that call.
        if (const char* old = std::getenv(aName))
            iOld = old;
        ::setenv(aName, aValue, 1);
    }
    ~ScopedEnvironment()
    {
        // An empty iOld stands for a variable that was not set. One that was set to an empty value
        // is removed as well.
        if (iOld.empty())
            ::unsetenv(iName);
        else
            ::setenv(iName, iOld.c_str(), 1);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* iName;
    std::string iOld;
};

TEST(UpdateServiceKey, DeploymentValueComesFromTheEnvironmentAndIsNeverLogged)
{
    const char* key = "0123456789abcdefABCDEF0123456789";
    LogCapture log;
    {
        ScopedEnvironment deployed("LODESTAR_UPDATE_SERVICE_KEY", key);
        EXPECT_EQ(ZelkoKeys::getDefrobnicatedMasheryKey(), key);
        // A second call must give the same key, so the first may not use it up.
        EXPECT_EQ(ZelkoKeys::getDefrobnicatedMasheryKey(), key);
    }
    for (const auto& entry : log.entries())
        EXPECT_FALSE(entry.text.contains("0123456789abcdef")) << entry.text.toStdString();

    // An empty override falls back to the built-in value (none in this build), and says so.
    ScopedEnvironment empty("LODESTAR_UPDATE_SERVICE_KEY", "");
    // Drops the earlier lines, so the message checked below comes from this call. The empty answer
    // also shows that the key read before was not kept.
    log.clear();
    EXPECT_EQ(ZelkoKeys::getDefrobnicatedMasheryKey(), "");
    EXPECT_TRUE(log.contains("ZelkoKeys::getDefrobnicatedMasheryKey", "No access key"));
}

} // namespace
