#pragma once

#include <Chartfix/Export.h>

#include <string>
#include <vector>

namespace NChartfix {

// The engine's update sources. Without sources of its own the engine uses the configured update
// source URI. Change them only while the engine is idle.
class CHARTFIX_API IChartfixSources
{
public:
    virtual ~IChartfixSources();

    // "file://<folder>", an HTTP(S) base URL with its key, or a test URI; added once.
    virtual void AddUpdateSource(const std::string& aUri) = 0;
    // The URIs in use, in order. They may hold the service's access key: never log them.
    virtual std::vector<std::string> GetUpdateSources() = 0;
    // Forgets every registered update, then every source.
    virtual void ClearUpdateSources() = 0;
};

} // namespace NChartfix
