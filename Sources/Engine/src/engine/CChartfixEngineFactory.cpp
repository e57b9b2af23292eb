/*
 * Assembles an engine from a configuration. It builds the client settings, source factory,
 * registries and general file parser, bundles them into a service provider and hands that to the
 * engine, which becomes the owner of the whole set.
 */
#include <Chartfix/CChartfixEngineFactory.h>

#include "CChartfixServiceProvider.h"

#include "files/CGeneralFileParser.h"
#include "sources/CSourceRegistry.h"
#include "sources/CUpdateSourceFactory.h"

#include <Chartfix/CChartfixEngine.h>
#include <Chartfix/CUpdateClientConfig.h>
#include <Chartfix/CUpdateRegistry.h>
#include <Chartfix/IChartfixConfigurationProvider.h>

namespace NChartfix {

CChartfixEngineFactory::CChartfixEngineFactory() = default;

CChartfixEngineFactory::~CChartfixEngineFactory() = default;

std::unique_ptr<CChartfixEngine>
CChartfixEngineFactory::Create(const IChartfixConfigurationProvider& aConfiguration,
                               IEngineActivityObserver& aActivityObserver, IChartfixObserver& aObserver,
                               bool aCopyCatalogs) const
{
    // Read once and given to both the client settings and the source factory, so the two agree on
    // where update packages lie.
    const std::string updatePackagesRoot = aConfiguration.GetDownloadLocationUpdatePackagesRootPath();
    auto clientConfig = std::make_unique<CUpdateClientConfig>(
        aConfiguration.GetMapRootPath(), updatePackagesRoot, aConfiguration.GetDiskLocation(),
        aConfiguration.GetActionsFilePath(), aConfiguration.GetCacheFilePath(),
        aConfiguration.GetLanguageCode(), aConfiguration.GetCountryCode());
    auto sourceFactory = std::make_unique<CUpdateSourceFactory>(aConfiguration.GetCertificatesBundlePath(),
                                                                updatePackagesRoot);
    auto updateRegistry = std::make_unique<CUpdateRegistry>();
    // Gets the factory by reference, so the factory must be created first. Moving its unique_ptr
    // into the services below does not move the object itself, and the reference stays valid.
    auto sourceRegistry = std::make_unique<CSourceRegistry>(aConfiguration, *sourceFactory);
    auto generalFileParser =
        std::make_unique<CGeneralFileParser>(aConfiguration.GetGeneralFilePath(), aObserver);
    // After these moves the local pointers are empty; use the services from here on. If a step
    // before this throws, the locals free what was already built.
    auto services = std::make_unique<CChartfixServiceProvider>(
        aConfiguration, std::move(clientConfig), std::move(updateRegistry), std::move(sourceFactory),
        std::move(sourceRegistry), std::move(generalFileParser));
    return std::make_unique<CChartfixEngine>(std::move(services), aActivityObserver, aCopyCatalogs);
}

} // namespace NChartfix
