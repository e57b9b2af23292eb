/*
 * Plays the supervisor from plain fields: a question returns the field a setter filled, while a
 * command stores its value or only leaves a trace. Each overridden method first appends its name
 * to iCalls, so the list shows the order in which the screens called, questions and commands
 * mixed. The setters and enterState() leave no entry, which keeps a test's own preparation out of
 * the list. The four map operations go through recordOperation(), where a signal and a hook can
 * run other code before the operation returns.
 */
#include "FakeSupervisor.h"

#include <Wholechart/IManager.h>

#include <QTimer>

#include <algorithm>

FakeSupervisor::FakeSupervisor(QObject* parent) : ScreenSupervisor(parent) {}

void FakeSupervisor::record(const char* name, QVariantList args, const PackagePtr& package) const
{
    // Const questions can record as well because iCalls is mutable. Callers pass the method's own
    // name, which is the text count() compares with.
    iCalls.append({QLatin1String(name), std::move(args), package});
}

void FakeSupervisor::recordOperation(const char* name, QVariantList args, const PackagePtr& package)
{
    record(name, std::move(args), package);
    // The entry is in the list before the signal goes out, so calls made by a directly connected
    // slot land after it.
    if (iRefreshesOnOperations)
        emit sendUpdateMainWindowUI();
    if (iOperationHook) {
        const Call call = iCalls.last(); // the hook may record more
        iOperationHook(call);
    }
}

QStringList FakeSupervisor::callNames() const
{
    QStringList names;
    for (const Call& call : iCalls)
        names << call.name;
    return names;
}

int FakeSupervisor::count(const QString& name) const
{
    // Matches the whole name, case-sensitively; a name that was not recorded gives 0.
    return static_cast<int>(std::count_if(iCalls.cbegin(), iCalls.cend(),
                                          [&name](const Call& call) { return call.name == name; }));
}

void FakeSupervisor::setProjectedMapSpace(qint64 free, qint64 used)
{
    iProjectedFree = free;
    iProjectedUsed = used;
}

void FakeSupervisor::setDownloading(bool downloading, bool emitChange)
{
    // Stored before the signal, so a slot that asks IsDownloading() in response gets the new
    // value.
    iDownloading = downloading;
    if (emitChange)
        emit sendDownloadStatusChanged();
}

void FakeSupervisor::enterState(ApplicationState state)
{
    // The inherited state is set first, so slots see it already changed. The signal goes out even
    // when the state is the same as before.
    iState = state;
    emit applicationStateChanged(state);
}

void FakeSupervisor::Start()
{
    record("Start");
    // "Start" is already recorded when the hook runs.
    if (iStartHook)
        iStartHook();
}

bool FakeSupervisor::IsDownloading() const
{
    record("IsDownloading");
    return iDownloading;
}

bool FakeSupervisor::IsFullMapDownloading() const
{
    record("IsFullMapDownloading");
    return iFullMapDownloading;
}

void FakeSupervisor::SetFullMapDownloading(bool downloading)
{
    record("SetFullMapDownloading", {downloading});
    iFullMapDownloading = downloading;
}

ScreenSupervisor::PackageList FakeSupervisor::GetDownloadedPackagesWithState() const
{
    record("GetDownloadedPackagesWithState");
    return iPackages;
}

bool FakeSupervisor::IsNavigationType(const PackagePtr& aPackage) const
{
    record("IsNavigationType", {}, aPackage);
    // Compares addresses: another object for the same map still counts as navigation. The set
    // holds bare pointers and keeps no package alive.
    return !iNotNavigation.contains(aPackage.data());
}

ScreenSupervisor::PackageList FakeSupervisor::NavigationPackages(const PackageList& aPackages) const
{
    record("NavigationPackages");
    PackageList selected;
    for (const PackagePtr& package : aPackages) {
        // Looks in the set directly, since going through IsNavigationType() would add a call entry
        // for each package. The order is kept: of A, B, C with B marked, A, C remain.
        if (!iNotNavigation.contains(package.data()))
            selected.append(package);
    }
    return selected;
}

qint64 FakeSupervisor::GetProjectedFreeMapSpace() const
{
    record("GetProjectedFreeMapSpace");
    return iProjectedFree;
}

qint64 FakeSupervisor::GetProjectedUsedMapSpace() const
{
    record("GetProjectedUsedMapSpace");
    return iProjectedUsed;
}

void FakeSupervisor::SetPendingRequiredMapSpace(qint64 aBytes)
{
    record("SetPendingRequiredMapSpace", {aBytes});
    // Does not touch the projected figures, so GetProjectedFreeMapSpace() answers as before.
    iPendingRequired = aBytes;
}

void FakeSupervisor::SetPendingReleasedMapSpace(qint64 aBytes)
{
    record("SetPendingReleasedMapSpace", {aBytes});
    iPendingReleased = aBytes;
}

StickStorage FakeSupervisor::GetUsbStorageInfo() const
{
    record("GetUsbStorageInfo");
    return iStorage;
}

void FakeSupervisor::RefreshUsbStorageInfo()
{
    record("RefreshUsbStorageInfo");
    if (!iReading)
        return;
    // The reader is copied into the lambda, so a later setUsbStorageReading() does not alter
    // requests already queued. Requests are not merged: two calls before the event loop runs give
    // two readings and two signals. With the supervisor as context object, a pending request is
    // dropped when the supervisor is destroyed.
    QTimer::singleShot(0, this, [this, reading = iReading] {
        iStorage = reading();
        emit sendUsbStorageInfoChanged();
    });
}

void FakeSupervisor::UpdateMap(const PackagePtr& aPackage, bool aAutoUpdate)
{
    // As in the other map operations, iPackages stays unchanged; a test that wants to see a result
    // sets new packages itself.
    recordOperation("UpdateMap", {aAutoUpdate}, aPackage);
}

void FakeSupervisor::CancelUpdate(const PackagePtr& aPackage)
{
    recordOperation("CancelUpdate", {}, aPackage);
}

void FakeSupervisor::DeleteMap(const PackagePtr& aPackage)
{
    recordOperation("DeleteMap", {}, aPackage);
}

void FakeSupervisor::RestoreMap(const PackagePtr& aPackage)
{
    recordOperation("RestoreMap", {}, aPackage);
}

void FakeSupervisor::OnUpdateInstalledPackagesInProgress()
{
    record("OnUpdateInstalledPackagesInProgress");
}

bool FakeSupervisor::IsDeviceCheckComplete() const
{
    record("IsDeviceCheckComplete");
    return iDeviceCheckComplete;
}

std::shared_ptr<NWholechart::IManager> FakeSupervisor::GetFullMapManager() const
{
    record("GetFullMapManager");
    return iFullMapManager;
}

bool FakeSupervisor::IsNewFullMapDownload() const
{
    record("IsNewFullMapDownload");
    return iNewFullMapDownload;
}

void FakeSupervisor::SetNewFullMapDownload(bool aNew)
{
    record("SetNewFullMapDownload", {aNew});
    iNewFullMapDownload = aNew;
}

ApplicationState FakeSupervisor::GetLastDerivedState() const
{
    // Independent of enterState(), which leaves iLastDerivedState alone.
    record("GetLastDerivedState");
    return iLastDerivedState;
}

void FakeSupervisor::onUserReconnectAttempt()
{
    record("onUserReconnectAttempt");
}

void FakeSupervisor::onUserDismiss()
{
    record("onUserDismiss");
}

void FakeSupervisor::onUserRetry()
{
    record("onUserRetry");
}

void FakeSupervisor::onUserRetryDeviceChecking()
{
    record("onUserRetryDeviceChecking");
}

void FakeSupervisor::onUserSetIdle()
{
    record("onUserSetIdle");
}

void FakeSupervisor::onNdsFileTreeFinalized(NChartfix::TError aError, bool aClearDownload)
{
    // Kept as an int, which QVariant can hold and compare without the enum being known to Qt's
    // meta-type system.
    record("onNdsFileTreeFinalized", {static_cast<int>(aError), aClearDownload});
}
