/*
 * Takes ownership of five ready-built services and hands each one out by reference, so callers can
 * use them but not replace or release them. Nothing is created, locked or checked here. The
 * configuration provider is borrowed, so it must outlive this object.
 */
#include "CChartfixServiceProvider.h"

#include "files/CGeneralFileParser.h"
#include "sources/CSourceRegistry.h"
#include "sources/CUpdateSourceFactory.h"

#include <Chartfix/CUpdateClientConfig.h>
#include <Chartfix/CUpdateRegistry.h>

namespace NChartfix {

// The getters dereference the pointers unconditionally, so each of the five must be non-null. The
// moves leave the caller's pointers empty.
CChartfixServiceProvider::CChartfixServiceProvider(const IChartfixConfigurationProvider& aConfiguration,
                                                   std::unique_ptr<CUpdateClientConfig> aClientConfig,
                                                   std::unique_ptr<CUpdateRegistry> aUpdateRegistry,
                                                   std::unique_ptr<CUpdateSourceFactory> aSourceFactory,
                                                   std::unique_ptr<CSourceRegistry> aSourceRegistry,
                                                   std::unique_ptr<CGeneralFileParser> aGeneralFileParser)
    : iConfiguration(aConfiguration), iClientConfig(std::move(aClientConfig)),
      iUpdateRegistry(std::move(aUpdateRegistry)), iSourceFactory(std::move(aSourceFactory)),
      iSourceRegistry(std::move(aSourceRegistry)), iGeneralFileParser(std::move(aGeneralFileParser))
{}

// Defaulted here and not in the header because unique_ptr needs the complete service types to
// delete them, and the headers that define them are included in this file.
CChartfixServiceProvider::~CChartfixServiceProvider() = default;

const IChartfixConfigurationProvider& CChartfixServiceProvider::GetConfigurationProvider()
{
    return iConfiguration;
}

const CUpdateClientConfig& CChartfixServiceProvider::GetUpdateClientConfig()
{
    return *iClientConfig;
}

CUpdateRegistry& CChartfixServiceProvider::GetUpdateRegistry()
{
    return *iUpdateRegistry;
}

CSourceRegistry& CChartfixServiceProvider::GetSourceRegistry()
{
    return *iSourceRegistry;
}

CUpdateSourceFactory& CChartfixServiceProvider::GetUpdateSourceFactory()
{
    return *iSourceFactory;
}

CGeneralFileParser& CChartfixServiceProvider::GetGeneralFileParser()
{
    return *iGeneralFileParser;
}

} // namespace NChartfix
