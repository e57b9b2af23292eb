#pragma once

namespace NChartfix {

class CGeneralFileParser;
class CUpdateClientConfig;
class CUpdateRegistry;
class CUpdateSourceFactory;
class IChartfixConfigurationProvider;

} // namespace NChartfix

class CSourceRegistry;

namespace NChartfix {

// Hands the engine's services to the engine and its job factory; each getter answers the one
// object the provider holds for the engine's whole life.
class IChartfixServiceProvider
{
public:
    IChartfixServiceProvider() = default;
    IChartfixServiceProvider(const IChartfixServiceProvider&) = delete;
    IChartfixServiceProvider& operator=(const IChartfixServiceProvider&) = delete;
    virtual ~IChartfixServiceProvider() = default;

    virtual const IChartfixConfigurationProvider& GetConfigurationProvider() = 0;
    virtual const CUpdateClientConfig& GetUpdateClientConfig() = 0;
    virtual CUpdateRegistry& GetUpdateRegistry() = 0;
    virtual CSourceRegistry& GetSourceRegistry() = 0;
    virtual CUpdateSourceFactory& GetUpdateSourceFactory() = 0;
    virtual CGeneralFileParser& GetGeneralFileParser() = 0;
};

} // namespace NChartfix
