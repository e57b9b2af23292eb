#pragma once

namespace NChartfix {

class CGeneralFileParser;
class CUpdateClientConfig;

// What the installed-products-and-regions job needs of its engine; both are the engine's and
// outlive the job.
struct CGetInstalledProductsRegionsJobInput
{
    const CUpdateClientConfig& clientConfig;
    CGeneralFileParser& generalFileParser;
};

} // namespace NChartfix
