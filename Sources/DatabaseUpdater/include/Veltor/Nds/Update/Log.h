#pragma once

#include <Veltor/Nds/Update/Export.h>

#include <sstream>
#include <string>

namespace Veltor::Nds::Update {

// The updater's diagnostics: four levels and one replaceable printer. A line is composed in a
// Log::Logger<N> and delivered whole to the printer when the builder goes out of scope. Level and
// printer may be read from any thread; the printer must cope with lines from any thread.
class ZELKO_API Log
{
public:
    enum Level : int
    {
        LevelNone = 0,
        LevelError = 1,
        LevelWarning = 2,
        LevelInfo = 3,
        LevelDebug = 4,
    };

    // Called on whichever thread writes a log line, so it must cope with several at once.
    class ZELKO_API IPrinter
    {
    public:
        IPrinter() = default;
        IPrinter(const IPrinter&) = default;
        IPrinter& operator=(const IPrinter&) = default;
        // Stops being the current printer when it is.
        virtual ~IPrinter();
        virtual void onError(const std::string& line) = 0;
        virtual void onWarning(const std::string& line) = 0;
        virtual void onInfo(const std::string& line) = 0;
        virtual void onDebug(const std::string& line) = 0;
    };

    // A line builder; privately a string stream so that only its own insertion, which skips
    // formatting below the current level, applies.
    template <int N> class Logger : private std::ostringstream
    {
    public:
        Logger(Logger&& other) noexcept : std::ostringstream(std::move(other)) {}
        ~Logger() override
        {
            if (check())
                print(str());
        }

        template <typename T> Logger& operator<<(const T& value)
        {
            if (check())
                static_cast<std::ostream&>(*this) << value;
            return *this;
        }

    private:
        friend class Log;
        Logger() = default;
        static bool check() { return Log::getLevel() >= N; }
        static void print(const std::string& line) { Log::deliver(N, line); }
    };

    static Logger<LevelError> error() { return Logger<LevelError>(); }
    static Logger<LevelWarning> warning() { return Logger<LevelWarning>(); }
    static Logger<LevelInfo> info() { return Logger<LevelInfo>(); }
    static Logger<LevelDebug> debug() { return Logger<LevelDebug>(); }

    static void setLevel(Level level);
    static Level getLevel();
    // The library keeps a plain reference and never deletes the printer.
    static void setPrinter(IPrinter& printer);

private:
    static void deliver(int level, const std::string& line);
};

} // namespace Veltor::Nds::Update
