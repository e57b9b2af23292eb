/*
 * Keeps the list of sources that update jobs read from and makes each source through the factory.
 * Both AddSource and GetSources check under the lock, create without it, then lock again and
 * recheck, because another thread may have changed the lists in between.
 */
#include "CSourceRegistry.h"

#include <Chartfix/ChartfixLog.h>

#include <boost/thread/lock_guard.hpp>

CSourceRegistry::CSourceRegistry(const NChartfix::IChartfixConfigurationProvider& aConfiguration,
                                 const NChartfix::IUpdateSourceFactory& aFactory)
    : iConfiguration(aConfiguration), iFactory(aFactory)
{
    ChartfixLog::LogInfo("CSourceRegistry::CSourceRegistry()");
}

CSourceRegistry::~CSourceRegistry()
{
    ChartfixLog::LogInfo("CSourceRegistry::~CSourceRegistry()");
    Clear();
}

void CSourceRegistry::AddSource(const std::string& aUri)
{
    {
        boost::lock_guard<boost::mutex> lock(iMutex);
        if (iUris.count(aUri) != 0)
            return;
    }
    auto source = iFactory.Create(aUri);
    if (!source) {
        ChartfixLog::LogError("CSourceRegistry::AddSource: the URI names no known update source; ignored");
        return;
    }
    boost::lock_guard<boost::mutex> lock(iMutex);
    // Two threads may both get past the first check with the same URI. The insert succeeds for one
    // of them, and the other's source is dropped.
    if (iUris.insert(aUri).second)
        iSources.push_back(std::move(source));
}

NChartfix::TSourceList CSourceRegistry::GetSources()
{
    const std::string configuredUri = iConfiguration.GetUpdateSourceURI();
    {
        boost::lock_guard<boost::mutex> lock(iMutex);
        if (!iSources.empty() || configuredUri.empty())
            return iSources;
        // A URI for which the factory made nothing leaves this list empty, so the next call asks
        // the factory again.
        if (!iDefaultSources.empty() && iDefaultUri == configuredUri)
            return iDefaultSources;
    }
    auto source = iFactory.Create(configuredUri);
    boost::lock_guard<boost::mutex> lock(iMutex);
    // A source added while the default was being made takes precedence over it.
    if (!iSources.empty())
        return iSources;
    iDefaultSources.clear();
    if (source)
        iDefaultSources.push_back(std::move(source));
    iDefaultUri = configuredUri;
    return iDefaultSources;
}

void CSourceRegistry::Clear()
{
    // Declared before the lock and so destroyed after it: the registry's references are dropped
    // once the mutex is free.
    NChartfix::TSourceList released;
    NChartfix::TSourceList releasedDefaults;
    boost::lock_guard<boost::mutex> lock(iMutex);
    released.swap(iSources);
    releasedDefaults.swap(iDefaultSources);
    iUris.clear();
    iDefaultUri.clear();
}
