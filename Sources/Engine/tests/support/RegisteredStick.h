#pragma once

#include "DescribePackages.h"
#include "EngineStick.h"

#include "jobs/CGetUpdateCatalogJob.h"
#include "jobs/CUpdateClientJobInput.h"
#include "sources/CUpdateSourceFactory.h"

#include "GeneratedStick.h"

#include <Chartfix/CUpdateRegistry.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

namespace ChartfixTest {

// A generated stick (1 product x 2 regions x 2 versions unless told) whose updates are registered
// as the engine registers them: by an update catalog job over a source (incremental preferred),
// so the jobs that work on one update find it, with its source, in the registry.
class RegisteredStick
{
public:
    explicit RegisteredStick(int aProducts = 1, int aRegions = 2, int aVersions = 2)
        : generated(aProducts, aRegions, aVersions), stick(generated.deviceDir(), generated.fetchDir()),
          factory("", generated.fetchDir())
    {}

    boost::shared_ptr<NChartfix::CChartfixSource> FileMirror() const
    {
        return factory.Create("file://" + generated.mirrorDir());
    }

    // Runs the catalog job; its packages, also kept for IdOf.
    std::vector<NChartfix::TUpdatePackage>
    Register(const boost::shared_ptr<NChartfix::CChartfixSource>& aSource,
             NChartfix::TUpdateCatalogType aType = NChartfix::ECatalogRefresh0)
    {
        auto job = boost::make_shared<NChartfix::CGetUpdateCatalogJob>(NChartfix::CGetCatalogJobInput{
            stick.Config(), registry, boost::none, aType, NChartfix::EIncludeZeroAndHighestVersion,
            aSource ? NChartfix::TSourceList{aSource} : NChartfix::TSourceList{}, stick.General()});
        job->SetPreferredUpdateType(NChartfix::EPreferredUpdateTypeIncremental);
        EXPECT_TRUE(RunJob(job));
        EXPECT_EQ(job->GetError(), NChartfix::EErrorNone);
        packages = job->GetResult();
        return packages;
    }

    // The update id of the registered package with the description ("P1R1 1->2").
    int32_t IdOf(const std::string& aDescription) const
    {
        for (const auto& package : packages) {
            if (Describe(package) == aDescription)
                return package.updateId;
        }
        ADD_FAILURE() << aDescription << " is not among " << Describe(packages);
        return -1;
    }

    NChartfix::CUpdateClientJobInput Input(int32_t aUpdateId)
    {
        return NChartfix::CUpdateClientJobInput{aUpdateId, stick.Config(), registry};
    }

    std::string FetchDir() const { return generated.fetchDir(); }

    TestSupport::GeneratedStick generated;
    EngineStick stick;
    NChartfix::CUpdateSourceFactory factory;
    NChartfix::CUpdateRegistry registry;
    std::vector<NChartfix::TUpdatePackage> packages;
};

} // namespace ChartfixTest
