/*
 * Carries out the parts of the supervisor that need no device of their own: the screens' rules for
 * languages, head-unit space and navigation packages, and the full-map flow as sequences of state
 * changes, manager calls and flags. Starting a download numbers it and abandoning it records that
 * number, which lets a derived supervisor tell a late or abandoned end from a current failure. The
 * order within each sequence matters, since the manager may report back while it is being called.
 */
#include "supervisor/ScreenSupervisor.h"

#include "config/Preferences.h"

#include <Wholechart/IManager.h>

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
    // Strictly above 0, so an exact fit is refused: with 500 bytes free, 499 fit and 500 do not.
    return aProjectedFree - aBytes > 0;
}

ScreenSupervisor::PackageList ScreenSupervisor::SelectNavigationPackages(const PackageList& aPackages)
{
    using Product = std::tuple<int, int, int>;
    const auto productOf = [](const InstalledPackageWithState& package) {
        return Product{package.getProductId(), package.getBaselineId(), package.getSupplierId()};
    };
    // The first pass collects the products with a navigation entry, the second picks all entries
    // of those products. With masks 1 and 4 under the same three ids both are selected, although 4
    // lacks the bit; null entries are skipped.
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

void ScreenSupervisor::StartFullMapDownload(const QString& aMapId, bool aNewDownload)
{
    const std::shared_ptr<NWholechart::IManager> manager = GetFullMapManager();
    if (!manager)
        return;
    // Required in this order on purpose: the state is announced before the manager starts, and
    // the flags follow.
    SetState(ApplicationState::FullMapDownloading);
    // Counted before the manager starts, so that an end reported from within the call already
    // belongs to the new number.
    ++iFullMapStarts;
    manager->OnStartDownload(aMapId);
    SetFullMapDownloading(true);
    if (aNewDownload)
        SetNewFullMapDownload(true);
}

void ScreenSupervisor::StopFullMapDownload(const QString& aMapId)
{
    if (const std::shared_ptr<NWholechart::IManager> manager = GetFullMapManager()) {
        manager->OnPauseDownload(aMapId);
        SetState(ApplicationState::FullMapDownloadStopped);
    }
}

void ScreenSupervisor::AbortFullMapDownload(const QString& aMapId)
{
    if (const std::shared_ptr<NWholechart::IManager> manager = GetFullMapManager()) {
        // Recorded before the abort, so that the end it causes is recognised as the user's choice
        // and not as a failure of the stick.
        iFullMapAbandoned = iFullMapStarts;
        manager->OnAbortDownload(aMapId);
        // Cleared when the manager reports the end of the download.
        SetFullMapDownloading(true);
    }
    ClearPendingMapSpace();
}

void ScreenSupervisor::ResumeFullMapDownloadAfterLostConnection()
{
    SetState(ApplicationState::FullMapDownloading);
    SetFullMapDownloading(true);
}

void ScreenSupervisor::ReportFullMapDownloadPaused()
{
    SetState(ApplicationState::ErrorConnectionLost);
}

void ScreenSupervisor::ClearPendingMapSpace()
{
    SetPendingRequiredMapSpace(0);
    SetPendingReleasedMapSpace(0);
}

void ScreenSupervisor::ReportStickFull()
{
    // Required this way on purpose: the finalisation's own slot derives the state.
    onNdsFileTreeFinalized(NChartfix::EErrorNoStorageSpace, false);
}

void ScreenSupervisor::DeferToolUpdate()
{
    SetState(GetLastDerivedState());
    SetToolUpdateAvailable(false);
}
