#include "RecordingPrinter.h"

namespace TestSupport {

using Veltor::Nds::Update::Log;

RecordingPrinter::RecordingPrinter(Log::Level level) : mPreviousLevel(Log::getLevel())
{
    Log::setLevel(level);
    Log::setPrinter(*this);
}

RecordingPrinter::~RecordingPrinter()
{
    Log::setLevel(mPreviousLevel);
}

void RecordingPrinter::add(const char* tag, const std::string& line)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.push_back(tag + line);
}

std::vector<std::string> RecordingPrinter::lines() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLines;
}

bool RecordingPrinter::contains(const std::string& text) const
{
    return count(text) > 0;
}

int RecordingPrinter::count(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    int n = 0;
    for (const auto& line : mLines)
        n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

} // namespace TestSupport
