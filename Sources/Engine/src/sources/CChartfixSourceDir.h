#pragma once

#include <Chartfix/CChartfixSource.h>

#include <string>

namespace NChartfix {

// A local mirror folder of the update service ("file://" sources): copies the requested file into
// the caller's stream in chunks of 8192 bytes, reporting progress before each chunk.
class CChartfixSourceDir : public CChartfixSource
{
public:
    static constexpr std::size_t kChunkSize = 8192;

    // aDirectory is the mirror folder; aStorageDirectory as for CChartfixSourceCloud.
    explicit CChartfixSourceDir(const std::string& aDirectory,
                                const std::string& aStorageDirectory = std::string());
    ~CChartfixSourceDir() override;

    using CChartfixSource::fetch;
    void fetch(const std::string& aRelativePath, std::ostream& aOut,
               Veltor::Nds::Update::IFetchObserver& aObserver) const override;

private:
    [[noreturn]] void ThrowWriteFailure(const std::string& aFile, std::size_t aChunkLength) const;

    const std::string iStorageDirectory;
};

} // namespace NChartfix
