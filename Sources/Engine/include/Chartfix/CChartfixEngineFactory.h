#pragma once

#include <Chartfix/Export.h>
#include <Chartfix/IChartfixEngineFactory.h>

namespace NChartfix {

// The engine factory: the client configuration (whose fetch folder is created when missing), the
// update sources, the update registry, the GENERAL.JSON reader (read once as the engine is built)
// and the engine on them. Stateless; any thread.
class CHARTFIX_API CChartfixEngineFactory : public IChartfixEngineFactory
{
public:
    CChartfixEngineFactory();
    ~CChartfixEngineFactory() override;

    std::unique_ptr<CChartfixEngine> Create(const IChartfixConfigurationProvider& aConfiguration,
                                            IEngineActivityObserver& aActivityObserver,
                                            IChartfixObserver& aObserver, bool aCopyCatalogs) const override;
};

} // namespace NChartfix
