/*
 * Sends log lines to the printer the caller installed, or to standard error when there is none.
 * The level and the printer are process-wide atomics, so they can be changed while other threads
 * log.
 */
#include <Veltor/Nds/Update/Log.h>

#include <atomic>
#include <iostream>

namespace Veltor::Nds::Update {

namespace {

// Level and printer are read by every line, possibly from an engine worker thread.
std::atomic<int> gLevel{Log::LevelWarning};
// Not owned; null selects the default printer.
std::atomic<Log::IPrinter*> gPrinter{nullptr};

class DefaultPrinter : public Log::IPrinter
{
public:
    void onError(const std::string& line) override { write("[ERR] ", line); }
    void onWarning(const std::string& line) override { write("[WRN] ", line); }
    void onInfo(const std::string& line) override { write("[INF] ", line); }
    void onDebug(const std::string& line) override { write("[DBG] ", line); }

private:
    static void write(const char* tag, const std::string& line) { std::cerr << tag << line << std::endl; }
};

// Loads the pointer once, so the test and the returned reference refer to the same printer.
Log::IPrinter& currentPrinter()
{
    if (Log::IPrinter* printer = gPrinter.load())
        return *printer;
    static DefaultPrinter defaultPrinter;
    return defaultPrinter;
}

} // namespace

// Uninstalls the printer only if it is still the current one; if another was set since, the
// exchange fails and leaves that one in place. The local copy is needed because the exchange takes
// a modifiable pointer.
Log::IPrinter::~IPrinter()
{
    IPrinter* self = this;
    gPrinter.compare_exchange_strong(self, nullptr);
}

void Log::setLevel(Level level)
{
    gLevel.store(level);
}

Log::Level Log::getLevel()
{
    return static_cast<Level>(gLevel.load());
}

void Log::setPrinter(IPrinter& printer)
{
    gPrinter.store(&printer);
}

// Does not compare the level with gLevel; it only picks the printer method.
void Log::deliver(int level, const std::string& line)
{
    IPrinter& printer = currentPrinter();
    switch (level) {
    case LevelError:
        printer.onError(line);
        break;
    case LevelWarning:
        printer.onWarning(line);
        break;
    case LevelInfo:
        printer.onInfo(line);
        break;
    default:
        printer.onDebug(line);
        break;
    }
}

} // namespace Veltor::Nds::Update
