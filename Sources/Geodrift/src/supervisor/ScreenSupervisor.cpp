#include "supervisor/ScreenSupervisor.h"

#include "config/Preferences.h"

#include <set>
#include <tuple>

ScreenSupervisor::ScreenSupervisor(QObject* parent) : StewardManager(parent) {}

ScreenSupervisor::~ScreenSupervisor() = default;

bool ScreenSupervisor::IsRightToLeftLanguage(const QString& aLocale)
{
    const QString locale = (aLocale.isEmpty() ? Preferences::instance().language() : aLocale).toLower();
    return locale == QLatin1String("he_il") || locale == QLatin1String("ar_sa");
}

bool ScreenSupervisor::FitsOnHeadUnit(qint64 aProjectedFree, qint64 aBytes)
{
    return aProjectedFree - aBytes > 0;
}

ScreenSupervisor::PackageList ScreenSupervisor::SelectNavigationPackages(const PackageList& aPackages)
{
    using Product = std::tuple<int, int, int>;
    const auto productOf = [](const InstalledPackageWithState& package) {
        return Product{package.getProductId(), package.getBaselineId(), package.getSupplierId()};
    };
    std::set<Product> navigation;
    for (const PackagePtr& package : aPackages) {
        if (package && (package->getProductTypeMask() & 1) != 0)
            navigation.insert(productOf(*package));
    }
    PackageList selected;
    for (const PackagePtr& package : aPackages) {
        if (package && navigation.count(productOf(*package)) != 0)
            selected.append(package);
    }
    return selected;
}
