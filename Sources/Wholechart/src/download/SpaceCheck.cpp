/*
 * Compares a map's size with the room on a stick, first with the whole volume less what stays,
 * then with the free bytes plus what will be removed.
 */
#include "download/SpaceCheck.h"

#include <QStorageInfo>

namespace NWholechart {

SpaceCheck::Verdict SpaceCheck::Test(const Stick& stick, qint64 mapSize)
{
    if (!stick.volume.Valid())
        return Unknown;
    // Equality passes: with a total of 100 and 10 of metadata, a map of 90 goes on to the next
    // test.
    if (stick.volume.total - stick.metadataFolderSize < mapSize)
        return TotalTooSmall;
    if (stick.fullMapFolderSize + stick.volume.free + stick.pendingMapSpace < mapSize)
        return FreeTooSmall;
    return Fits;
}

VolumeSpace SpaceCheck::VolumeOf(const QString& path)
{
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady())
        return {};
    return {storage.bytesTotal(), storage.bytesFree()};
}

} // namespace NWholechart
