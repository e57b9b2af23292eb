/*
 * Defines the destructors of the engine's interface classes in one place, so the headers need only
 * declare them and the code for each is produced here once.
 */
#include <Chartfix/IChartfix.h>
#include <Chartfix/IChartfixEngineFactory.h>
#include <Chartfix/IChartfixObserver.h>
#include <Chartfix/IChartfixRunner.h>
#include <Chartfix/IChartfixSources.h>
#include <Chartfix/IEngineActivityObserver.h>

namespace NChartfix {

IChartfixObserver::~IChartfixObserver() = default;
IEngineActivityObserver::~IEngineActivityObserver() = default;
IChartfix::~IChartfix() = default;
IChartfixRunner::~IChartfixRunner() = default;
IChartfixSources::~IChartfixSources() = default;
IChartfixEngineFactory::~IChartfixEngineFactory() = default;

} // namespace NChartfix
