#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace NWholechart {

// The size and the free bytes of a volume; negative when they could not be read.
struct VolumeSpace
{
    qint64 total = -1;
    qint64 free = -1; // all free bytes, not only those that quotas leave to this user

    bool Valid() const { return total >= 0 && free >= 0; }
};

using VolumeSpaceQuery = std::function<VolumeSpace(const QString& path)>;

// Whether a map of a given size fits on the stick before its download starts.
class SpaceCheck
{
public:
    enum Verdict
    {
        Fits,
        TotalTooSmall, // the stick cannot hold the map beside the head unit's metadata
        FreeTooSmall,  // not enough free, even with the old full map and the pending updates gone
        Unknown,       // the volume could not be read
    };

    struct Stick
    {
        VolumeSpace volume;
        qint64 metadataFolderSize = 0; // stays on the stick
        qint64 fullMapFolderSize = 0;  // removed before the download
        qint64 pendingMapSpace = 0;    // held by map updates that the application drops
    };

    static Verdict Test(const Stick& stick, qint64 mapSize);

    // The volume that holds path, as the file system reports it.
    static VolumeSpace VolumeOf(const QString& path);
};

} // namespace NWholechart
