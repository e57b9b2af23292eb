#include <Chartfix/IChartfixObserver.h>
#include <Chartfix/IEngineActivityObserver.h>

namespace NChartfix {

IChartfixObserver::~IChartfixObserver() = default;
IEngineActivityObserver::~IEngineActivityObserver() = default;

} // namespace NChartfix
