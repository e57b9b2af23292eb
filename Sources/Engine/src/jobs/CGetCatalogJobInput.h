#pragma once

#include "sources/CSourceRegistry.h"

#include <Chartfix/CProductRegions.h>
#include <Chartfix/TUpdateCatalogType.h>
#include <Chartfix/TVersionsToInclude.h>

#include <boost/optional.hpp>

namespace NChartfix {

class CGeneralFileParser;
class CUpdateClientConfig;
class CUpdateRegistry;

// What an update catalog job is asked for and what it needs of its engine. The configuration,
// registry and GENERAL.JSON reader are the engine's and outlive the job; the sources are the
// source registry's list at the time of the request, kept alive by the job.
struct CGetCatalogJobInput
{
    const CUpdateClientConfig& clientConfig;
    CUpdateRegistry& updateRegistry;
    // None: every installed product and region.
    boost::optional<CProductRegions> selection;
    TUpdateCatalogType catalogType;
    TVersionsToInclude versionsToInclude;
    // Tried in order for every catalog refresh.
    TSourceList sources;
    CGeneralFileParser& generalFileParser;
};

} // namespace NChartfix
