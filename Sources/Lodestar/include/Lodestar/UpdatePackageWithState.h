#pragma once

#include <Lodestar/LodestarExport.h>

#include <Chartfix/TUpdatePackage.h>

#include <QObject>
#include <QString>

#include <cstdint>

// One candidate package of an installed package (an update, or a removal when versionId is 0) with
// the state the application shows for it and its download percentage. The engine's record stays as
// the engine gave it; the state starts from its status and is then the application's own.
//
// Copyable although a QObject: every copy gets a fresh QObject base (no parent, no name). A copy
// takes its state from the engine status again (a candidate being fetched comes out as the status
// says); the percentage is copied. Moving keeps the state. No lock: see NdsMapsManager.
class LODESTAR_API UpdatePackageWithState : public QObject, public NChartfix::TUpdatePackage
{
    Q_OBJECT

public:
    enum UpdatePackageState : int32_t
    {
        UpdatePackageAvailable = 0,   // offered, not fetched (status 0)
        UpdatePackageFetched = 1,     // on the stick (status 1)
        UpdatePackageUnavailable = 2, // status 2, and the state of a candidate that does not exist
        UpdatePackageFetching = 3,    // a request for it runs; set only by the application
    };

    // The engine's default record (status 2): unavailable.
    UpdatePackageWithState();
    explicit UpdatePackageWithState(const NChartfix::TUpdatePackage& aPackage);
    UpdatePackageWithState(const UpdatePackageWithState& aOther);
    UpdatePackageWithState(UpdatePackageWithState&& aOther) noexcept;
    ~UpdatePackageWithState() override;

    // Copies the record and the percentage; the state follows the copied status.
    UpdatePackageWithState& operator=(const UpdatePackageWithState& aOther);
    // Every record field and the state; not the percentage.
    bool operator==(const UpdatePackageWithState& aOther) const;
    bool operator!=(const UpdatePackageWithState& aOther) const { return !(*this == aOther); }

    int getUpdateId() const;
    int getProductGroupId() const;
    int getBaselineId() const;
    int getSupplierId() const;
    int getProductId() const;
    int getRegionId() const;
    int getFromVersionId() const;
    int getVersionId() const;
    bool getIsPartial() const;
    bool getIsForcePartial() const;
    bool isAllRegions() const;
    // Bytes, 64 bits: a package above 2 GiB must not turn negative.
    qint64 getSizeInBytes() const;
    // Null when the name is empty.
    QString getVersionName() const;
    NChartfix::TUpdatePackage getUpdatePackage() const;
    UpdatePackageState getPackageState() const;
    int getDownloadPercentage() const;

    void setPackageState(UpdatePackageState aState);
    void setDownloadPercentage(int aPercentage);

private:
    // Status 0, 1, 2 give the states 0, 1, 2; any other status leaves the state as it is.
    void syncPackageState();

    UpdatePackageState iPackageState = UpdatePackageUnavailable;
    int32_t iDownloadPercentage = 0;
};
