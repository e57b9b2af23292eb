#pragma once

#include <Chartfix/CProductRegions.h>
#include <Chartfix/TPreferredUpdateType.h>
#include <Chartfix/TUpdateCatalogType.h>
#include <Chartfix/TVersionsToInclude.h>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace NChartfix {

class IChartfixServiceProvider;
class IJob;

// The one place where the engine makes jobs: each gets an input record filled from the engine's
// services (referenced, never owned) and the request. Has no state besides the service provider;
// called on the thread that asks for work.
class CJobFactory
{
public:
    explicit CJobFactory(IChartfixServiceProvider& aServices);
    CJobFactory(const CJobFactory&) = delete;
    CJobFactory& operator=(const CJobFactory&) = delete;
    virtual ~CJobFactory();

    // No selection: every installed product and region. The job keeps the source registry's list
    // as it is now.
    boost::shared_ptr<IJob> CreateGetUpdateCatalogJob(const boost::optional<CProductRegions>& aSelection,
                                                      TUpdateCatalogType aCatalogType,
                                                      TVersionsToInclude aVersionsToInclude,
                                                      TPreferredUpdateType aPreferredUpdateType);
    boost::shared_ptr<IJob> CreateDeleteFetchedJob(int32_t aUpdateId);
    boost::shared_ptr<IJob> CreateFetchJob(int32_t aUpdateId);
    boost::shared_ptr<IJob> CreateInstallJob(int32_t aUpdateId);
    boost::shared_ptr<IJob> CreateGetUpdatePackageInfoJob(int32_t aUpdateId);
    boost::shared_ptr<IJob> CreateGetInstalledProductsRegionsJob();
    boost::shared_ptr<IJob> CreateTrimJob(bool aCopyCatalogs);

private:
    IChartfixServiceProvider& iServices;
};

} // namespace NChartfix
