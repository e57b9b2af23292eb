#pragma once

#include <Chartfix/Export.h>

#include <memory>

namespace NChartfix {

class CChartfixEngine;
class IChartfixConfigurationProvider;
class IChartfixObserver;
class IEngineActivityObserver;

// Builds the engine of one stick from the configuration. The configuration provider, the activity
// observer and the client's observer are held by reference and must outlive the engine.
class CHARTFIX_API IChartfixEngineFactory
{
public:
    virtual ~IChartfixEngineFactory();

    virtual std::unique_ptr<CChartfixEngine> Create(const IChartfixConfigurationProvider& aConfiguration,
                                                    IEngineActivityObserver& aActivityObserver,
                                                    IChartfixObserver& aObserver,
                                                    bool aCopyCatalogs) const = 0;
};

} // namespace NChartfix
