#include "service/NewestPackage.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using NWholechart::MapInfo;
using NWholechart::NewestPackage;

namespace {

struct NewestCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> packages; // id, version
    const char* expected;
};

class Newest : public testing::TestWithParam<NewestCase>
{};

TEST_P(Newest, IsTheLatestReleaseDate)
{
    NWholechart::MapInfoMap packages;
    for (const auto& [id, version] : GetParam().packages) {
        MapInfo map(MapInfo::MapAvailable, 0);
        map.packageId = id;
        map.version = version;
        packages.insert(id, map);
    }
    EXPECT_EQ(NewestPackage::Of(packages), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Newest,
    testing::Values(
        NewestCase{"later date", {{"CP-B", "2019.06"}, {"CP-A", "2020.03"}}, "CP-A"},
        NewestCase{"equal dates take the greater id", {{"CP-A", "2020.03"}, {"CP-B", "2020.03"}}, "CP-B"},
        NewestCase{"a version that is no date never wins", {{"CP-A", "2.0.0"}, {"CP-B", "2018.01"}}, "CP-B"},
        NewestCase{"no version reads", {{"CP-A", "2.0.0"}, {"CP-B", ""}}, ""},
        NewestCase{"month out of range", {{"CP-A", "2020.13"}, {"CP-B", "2001.01"}}, "CP-B"},
        NewestCase{"the epoch itself", {{"CP-A", "1970.01"}}, "CP-A"},
        NewestCase{"before the epoch", {{"CP-A", "1969.12"}}, ""}, NewestCase{"empty table", {}, ""}),
    TestSupport::CaseName());

} // namespace
