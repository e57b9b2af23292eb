#pragma once

#include "IUpdateSourceFactory.h"

#include <Chartfix/CChartfixSource.h>
#include <Chartfix/IChartfixConfigurationProvider.h>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include <set>
#include <string>
#include <vector>

namespace NChartfix {
using TSourceList = std::vector<boost::shared_ptr<CChartfixSource>>;
}

// The engine's update sources: the ones added by URI, in order of adding, or else one default
// source made from the configured update source URI.
//
// Reached from the threads that call into the engine and from the job factory: iMutex guards the
// lists and is never held while the factory makes a source. Callers get a copy of the list, so a
// job keeps its sources alive however the registry changes afterwards.
class CSourceRegistry
{
public:
    CSourceRegistry(const NChartfix::IChartfixConfigurationProvider& aConfiguration,
                    const NChartfix::IUpdateSourceFactory& aFactory);
    CSourceRegistry(const CSourceRegistry&) = delete;
    CSourceRegistry& operator=(const CSourceRegistry&) = delete;
    ~CSourceRegistry();

    // Adds the URI's source once; a URI that names no source is left out (logged, without the URI).
    void AddSource(const std::string& aUri);
    // The added sources, or else the default source (made once per configured URI), or nothing.
    NChartfix::TSourceList GetSources();
    void Clear();

private:
    const NChartfix::IChartfixConfigurationProvider& iConfiguration;
    const NChartfix::IUpdateSourceFactory& iFactory;
    boost::mutex iMutex;
    std::set<std::string> iUris;
    NChartfix::TSourceList iSources;
    NChartfix::TSourceList iDefaultSources;
    std::string iDefaultUri;
};
