// How long the map management screen takes to sort the supervisor's package list into its three
// tables and build their rows (AdjustUpdatesModel, then the events it causes: the new rows laid
// out and painted, the old ones deleted), for 50,
// 200 and 800 packages: a realistic mix of states, the navigation product's all-regions package,
// some packages of another product, two full maps; the brand's real style sheets; the log written
// to /dev/null. Median of 20 runs after 3 warm-ups. The work should grow with the number of rows:
// the 200 → 800 ratio should stay within 4.5 (a quadratic navigation check would give about 16).
// No standard tool does this work, so the times are absolute. Offscreen, in a home of its own.
// Usage: map_tables_bench
#include "config/Preferences.h"
#include "supervisor/ScreenSupervisor.h"
#include "ui/screens/NdsMapManagementScreen.h"

#include "BenchTiming.h"
#include "FakeFullMapManager.h"
#include "FakeSupervisor.h"
#include "GuiTestEnvironment.h"
#include "IsolatedHome.h"
#include "PackageBuilder.h"

#include <Logger/Logger.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Installed = InstalledPackageWithState;

constexpr int kWarmUps = 3;
constexpr int kRuns = 20;
constexpr double kTargetRatio = 4.5;

// The fake supervisor with the program's one-pass navigation selection.
class BenchSupervisor : public FakeSupervisor
{
public:
    PackageList NavigationPackages(const PackageList& aPackages) const override
    {
        return SelectNavigationPackages(aPackages);
    }
};

// count packages: the navigation product's all-regions package first, then regions in a mix of
// states as a head unit in use shows them, every twentieth a package of another product.
ScreenSupervisor::PackageList packages(int count)
{
    static const Installed::PackageState kMix[] = {
        Installed::StateInstalled,       Installed::StateInstalled,       Installed::StateInstalled,
        Installed::StateInstalled,       Installed::StateUpdateAvailable, Installed::StateUpdateAvailable,
        Installed::StateUpdateAvailable, Installed::StateNotInstalled,    Installed::StateNotInstalled,
        Installed::StateUpdateFetched,   Installed::StateFetching,        Installed::StateRemovalFetched,
        Installed::StateNewMapFetched,   Installed::StateRemovalFetching,
    };
    ScreenSupervisor::PackageList list;
    list.append(PackageBuilder(Installed::StateInstalled)
                    .name("All regions")
                    .allRegions()
                    .productTypeMask(1)
                    .build());
    for (int index = 1; index < count; ++index) {
        const Installed::PackageState state = kMix[index % std::size(kMix)];
        PackageBuilder builder(state);
        builder.name(QStringLiteral("Region %1").arg(index)).region(index + 10);
        if (state == Installed::StateFetching)
            builder.downloadPercentage(index % 100);
        if (index % 20 == 0)
            builder.product(4).productTypeMask(2);
        list.append(builder.build());
    }
    return list;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median time of one rebuild, in milliseconds, and the rows the tables then hold.
double rebuildMs(int count, int& rows)
{
    BenchSupervisor supervisor;
    supervisor.setProjectedMapSpace(1'000'000'000, 0);
    auto manager = std::make_shared<FakeFullMapManager>();
    manager->addMap(
        FakeFullMapManager::map(QStringLiteral("M1"), NWholechart::MapInfo::MapDownloaded, 3'500'000'000));
    manager->addMap(
        FakeFullMapManager::map(QStringLiteral("M2"), NWholechart::MapInfo::MapAvailable, 7'200'000'000));
    supervisor.setFullMapManager(manager);
    supervisor.setPackages(packages(count));
    NdsMapManagementScreen screen(&supervisor, nullptr);
    screen.resize(1080, 720);
    screen.show();

    std::vector<double> times;
    for (int run = 0; run < kWarmUps + kRuns; ++run) {
        supervisor.clearCalls();
        BenchTiming::check(true, "");
        QElapsedTimer timer;
        timer.start();
        screen.AdjustUpdatesModel();
        // What the event loop then does: lay out and paint the new rows, delete the old ones.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (run >= kWarmUps)
            times.push_back(ms);
    }
    rows = screen.tableWidgetChartfixes->rowCount() + screen.tableWidgetInstalledMaps->rowCount() +
           screen.tableWidgetAddedMaps->rowCount();
    return median(times);
}

} // namespace

int main(int argc, char* argv[])
{
    const IsolatedHome home;
    home.apply();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return BenchTiming::run([&] {
        BenchTiming::check(GuiTest::loadBrandResources(), "the brand's resource file beside the benchmark");
        Logger::SetLoggerFileName(QStringLiteral("/dev/null"), false);
        Preferences::instance().setLanguage(QStringLiteral("en_GB"));

        std::printf("AdjustUpdatesModel, median of %d after %d warm-ups, offscreen\n", kRuns, kWarmUps);
        double at200 = 0;
        double at800 = 0;
        for (int count : {50, 200, 800}) {
            int rows = 0;
            const double ms = rebuildMs(count, rows);
            BenchTiming::check(rows > count / 2, "the tables hold the packages' rows");
            std::printf("%4d packages: %8.2f ms (%d lines in the three tables)\n", count, ms, rows);
            if (count == 200)
                at200 = ms;
            if (count == 800)
                at800 = ms;
        }
        const double ratio = at800 / at200;
        std::printf("200 -> 800 packages: %.2fx (target at most %.1fx): %s\n", ratio, kTargetRatio,
                    ratio <= kTargetRatio ? "met" : "NOT met");
    });
}
