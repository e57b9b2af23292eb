#pragma once

#include <Veltor/Nds/Update/Log.h>

#include <mutex>
#include <string>
#include <vector>

namespace TestSupport {

// Installs itself as the updater's log printer at debug level for its lifetime and keeps every
// line, tagged "E ", "W ", "I " or "D ".
class RecordingPrinter : public Veltor::Nds::Update::Log::IPrinter
{
public:
    explicit RecordingPrinter(Veltor::Nds::Update::Log::Level level = Veltor::Nds::Update::Log::LevelDebug);
    ~RecordingPrinter() override;

    void onError(const std::string& line) override { add("E ", line); }
    void onWarning(const std::string& line) override { add("W ", line); }
    void onInfo(const std::string& line) override { add("I ", line); }
    void onDebug(const std::string& line) override { add("D ", line); }

    std::vector<std::string> lines() const;
    // True when some line contains the text.
    bool contains(const std::string& text) const;
    int count(const std::string& text) const;

private:
    void add(const char* tag, const std::string& line);

    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
    Veltor::Nds::Update::Log::Level mPreviousLevel;
};

} // namespace TestSupport
