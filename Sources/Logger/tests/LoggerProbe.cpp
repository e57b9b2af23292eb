// Logs a line before the log file is set, one after, and one from a static object's destructor,
// which runs after main has returned (the last two with a key to hide: what hides it outlives
// main too). Usage: logger_probe <log file>
#include <Logger/Logger.h>

namespace {

struct LogsOnExit
{
    ~LogsOnExit() { Logger::LogInformation("Exit", QStringLiteral("after main returned, key=secret")); }
};

LogsOnExit logsOnExit;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    Logger::LogInformation("main", QStringLiteral("before the file name"));
    Logger::SetLoggerFileName(QString::fromLocal8Bit(argv[1]), false);
    Logger::LogInformation("main", QStringLiteral("after the file name, key=secret"));
    return 0;
}
