#pragma once

#include <Chartfix/Export.h>

namespace NChartfix {

// Told after every job the engine hands to its executor.
class CHARTFIX_API IEngineActivityObserver
{
public:
    virtual ~IEngineActivityObserver();
    virtual void OnWakeUp() = 0;
};

} // namespace NChartfix
