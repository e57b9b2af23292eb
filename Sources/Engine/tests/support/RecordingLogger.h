/*
 * Captures engine log lines in memory so that a test can search them or print them. The logging
 * methods put a two-character tag before the text and append it under a mutex, and the searches
 * work on a copy of the list. A scoped holder creates the logger, registers it with ChartfixLog
 * and calls CleanLogger at its end.
 */
#pragma once

#include <Chartfix/ChartfixLog.h>

#include <boost/make_shared.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace ChartfixTest {

// Keeps every engine log line, tagged "I ", "E ", "W ", "X " or "T "; any thread.
class RecordingLogger : public IChartfixLogger
{
public:
    void LogInformation(const std::string& aText) override { Add("I ", aText); }
    void LogError(const std::string& aText) override { Add("E ", aText); }
    void LogWarning(const std::string& aText) override { Add("W ", aText); }
    void LogException(const std::string& aText) override { Add("X ", aText); }
    void LogTrace(const std::string& aText) override { Add("T ", aText); }

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(iMutex);
        return iLines;
    }

    // True when a line (tag included) contains the text.
    bool Contains(const std::string& aText) const { return Count(aText) > 0; }

    // Counts lines, not occurrences, and looks anywhere in the line: "E " also matches "I DONE
    // now". An empty text matches every line.
    int Count(const std::string& aText) const
    {
        int count = 0;
        // Lines() locks and copies, so iMutex is free again during the search and other threads
        // can go on logging.
        for (const auto& line : Lines())
            count += line.find(aText) != std::string::npos ? 1 : 0;
        return count;
    }

    // Every line, one per row, for failure messages.
    std::string Dump() const
    {
        std::string text;
        for (const auto& line : Lines())
            text += line + "\n";
        return text;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(iMutex);
        iLines.clear();
    }

private:
    void Add(const char* aTag, const std::string& aText)
    {
        std::lock_guard<std::mutex> lock(iMutex);
        iLines.push_back(aTag + aText);
    }

    mutable std::mutex iMutex;
    std::vector<std::string> iLines;
};

// Registers a RecordingLogger for its lifetime.
class ScopedRecordingLogger
{
public:
    ScopedRecordingLogger() : iLogger(boost::make_shared<RecordingLogger>())
    {
        ChartfixLog::RegisterLogger(iLogger);
    }
    // A copy's destructor would call CleanLogger while the original still lives.
    ScopedRecordingLogger(const ScopedRecordingLogger&) = delete;
    ScopedRecordingLogger& operator=(const ScopedRecordingLogger&) = delete;
    ~ScopedRecordingLogger() { ChartfixLog::CleanLogger(); }

    // The pointer is borrowed; use it only while this object lives.
    RecordingLogger* operator->() const { return iLogger.get(); }
    RecordingLogger& operator*() const { return *iLogger; }

private:
    boost::shared_ptr<RecordingLogger> iLogger;
};

} // namespace ChartfixTest
