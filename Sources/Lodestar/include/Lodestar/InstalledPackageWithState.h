#pragma once

#include <Lodestar/LodestarExport.h>
#include <Lodestar/UpdateAction.h>
#include <Lodestar/UpdatePackageWithState.h>

#include <Chartfix/TInstalledPackage.h>

#include <QObject>
#include <QSharedDataPointer>
#include <QString>

#include <cstdint>

class LodestarCandidateList;

// One map package of the stick (installed, or offered for installation) as the application shows
// it: the engine's record with the chosen action, the candidate packages that the update catalog
// offers for it, each with its state, and whether the user started an operation on it. Its
// PackageState is never stored: getState derives it on every call from the candidates' states, the
// action and whether the map is installed.
//
// Copyable although a QObject: a copy gets a fresh QObject base, shares the candidate list until
// either side changes it (the candidates keep their states) and starts with the operation flag
// cleared. No lock of its own: NdsMapsManager changes the packages of its list on its own thread
// only, the application's thread.
class LODESTAR_API InstalledPackageWithState : public QObject, public NChartfix::TInstalledPackage
{
    Q_OBJECT

public:
    enum PackageState : int32_t
    {
        StateUnknown = 0, // update action on a map not installed, update package neither fetched nor fetching
        StateUpdateFetched = 1,   // installed, update action, update package fetched
        StateUpdateAvailable = 2, // installed, update package available and not fetched
        StateFetching = 3,        // update action, update package being fetched
        StateInstalled = 4,       // installed, no available update
        StateRemovalFetched = 5,  // delete action, removal package fetched
        StateNewMapFetched = 6,   // not installed, update action, update package fetched
        StateNotInstalled = 7,    // not installed, no update action
        StateRemovalFetching = 8, // delete action, removal package being fetched
    };

    // Selects one candidate; the first match in list order wins.
    enum Package : int32_t
    {
        PackageUpdate = 0,                // the first candidate with a versionId other than 0
        PackageRemoval = 1,               // versionId 0, from the installed version
        PackageRemovalHighestVersion = 2, // versionId 0, from a version above the installed one
    };

    InstalledPackageWithState();
    // One candidate for each element of the record's updatePackages, in the same order.
    explicit InstalledPackageWithState(const NChartfix::TInstalledPackage& aPackage);
    InstalledPackageWithState(const InstalledPackageWithState& aOther);
    ~InstalledPackageWithState() override;

    InstalledPackageWithState& operator=(const InstalledPackageWithState& aOther);
    // Every record field but the action; not the candidates' states, not the flag.
    bool operator==(const InstalledPackageWithState& aOther) const;
    bool operator!=(const InstalledPackageWithState& aOther) const { return !(*this == aOther); }

    QString getName() const;
    QString getVersionName() const;
    QString getMapDataReleaseDate() const;
    int getProductGroupId() const;
    int getProductId() const;
    int getRegionId() const;
    int getBaselineId() const;
    int getSupplierId() const;
    int getVersionId() const;
    int getProductTypeMask() const;
    bool isAllRegions() const;
    // Bytes, 64 bits.
    qint64 getSizeInBytes() const;
    // The record with the chosen action: what the scheduler and ACTIONS.JSON get.
    NChartfix::TInstalledPackage getInstalledPackage() const;
    UpdateAction getUpdateAction() const;

    // versionId is not 0.
    bool isInstalled() const;
    bool isOperationInitiated() const;
    void initiateOperation();
    // Clears the flag and the action.
    void clearInstalledPackageOperation();

    // The selected candidate in this object's own list, or null; valid until the list changes.
    UpdatePackageWithState* getUpdatePackage();
    UpdatePackageWithState* getRemovalPackage();
    UpdatePackageWithState* getRemovalPackageForHighestVersion();
    const UpdatePackageWithState* getUpdatePackage() const;
    const UpdatePackageWithState* getRemovalPackage() const;
    const UpdatePackageWithState* getRemovalPackageForHighestVersion() const;
    int candidateCount() const;

    // Appends the candidate and its record to updatePackages.
    void insertUpdatePackage(const UpdatePackageWithState& aPackage);
    // Same product group, baseline, supplier, product and region; versions are not compared.
    bool relatesToUpdatePackage(const UpdatePackageWithState& aPackage) const;
    // The bytes an update fetches: the update package and the removal package for the highest
    // version, each 0 when absent.
    qint64 calculateDownloadSize() const;

    void setUpdatePackageDownloadPercentage(int aPercentage);
    // Clear the flag, then set the selected candidate's state.
    void setUpdatePackageStateAvailable(Package aPackage);
    void setUpdatePackageStateFetched(Package aPackage);
    // Sets the selected candidate's state; the flag stays.
    void setUpdatePackageStateFetching(Package aPackage);

    // Records the action the user's request carries into ACTIONS.JSON: PackageRemoval with a
    // removal package gives delete; PackageUpdate with an update package gives (auto-)update of the
    // update package's type and force-partial flag; anything else changes nothing.
    void updateInstalledPackageOperation(Package aPackage, bool aAutoUpdate);
    // In the three states with fetched data: clears the flag and puts the update package and the
    // removal package for the highest version back to available.
    void updateStateForDeletionOfFetchedUpdatePackages();

    PackageState getState() const;
    bool showInAvailableMapsList() const;
    bool showInAvailableUpdatesList() const;
    bool showInInstalledMapsList() const;
    // Fetched data on the stick waits for the head unit.
    bool needsTransfer() const;
    // Fetched data may be deleted from the stick.
    bool allowedDeleteFetched() const;

private:
    const UpdatePackageWithState* findCandidate(Package aPackage) const;
    UpdatePackageWithState* findOwnCandidate(Package aPackage);
    void setUpdatePackageState(Package aPackage, UpdatePackageWithState::UpdatePackageState aState);
    void setUpdatePackageState(UpdatePackageWithState::UpdatePackageState aState);
    void setRemovalPackageState(UpdatePackageWithState::UpdatePackageState aState);
    void setRemovalHighestVersionPackageState(UpdatePackageWithState::UpdatePackageState aState);
    void setCandidateState(Package aPackage, const char* aOperation,
                           UpdatePackageWithState::UpdatePackageState aState);
    void setUpdateAction(const UpdateAction& aAction);

    QSharedDataPointer<LodestarCandidateList> iCandidates;
    bool iOperationInitiated = false;
};
