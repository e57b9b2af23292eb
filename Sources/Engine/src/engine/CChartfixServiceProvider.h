#pragma once

#include "IChartfixServiceProvider.h"

#include <memory>

namespace NChartfix {

// Holds the configuration provider by reference and owns the other five services. They are
// destroyed in the order of their dependencies: the GENERAL.JSON reader, the source registry, the
// source factory it uses, the update registry, the client configuration.
class CChartfixServiceProvider : public IChartfixServiceProvider
{
public:
    CChartfixServiceProvider(const IChartfixConfigurationProvider& aConfiguration,
                             std::unique_ptr<CUpdateClientConfig> aClientConfig,
                             std::unique_ptr<CUpdateRegistry> aUpdateRegistry,
                             std::unique_ptr<CUpdateSourceFactory> aSourceFactory,
                             std::unique_ptr<CSourceRegistry> aSourceRegistry,
                             std::unique_ptr<CGeneralFileParser> aGeneralFileParser);
    ~CChartfixServiceProvider() override;

    const IChartfixConfigurationProvider& GetConfigurationProvider() override;
    const CUpdateClientConfig& GetUpdateClientConfig() override;
    CUpdateRegistry& GetUpdateRegistry() override;
    CSourceRegistry& GetSourceRegistry() override;
    CUpdateSourceFactory& GetUpdateSourceFactory() override;
    CGeneralFileParser& GetGeneralFileParser() override;

private:
    const IChartfixConfigurationProvider& iConfiguration;
    std::unique_ptr<CUpdateClientConfig> iClientConfig;
    std::unique_ptr<CUpdateRegistry> iUpdateRegistry;
    std::unique_ptr<CUpdateSourceFactory> iSourceFactory;
    std::unique_ptr<CSourceRegistry> iSourceRegistry;
    std::unique_ptr<CGeneralFileParser> iGeneralFileParser;
};

} // namespace NChartfix
