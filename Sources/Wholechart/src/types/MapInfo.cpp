/*
 * Defines MapInfo's members out of line; a record is valid only with a package id and a state
 * other than MapInvalid.
 */
#include <Wholechart/MapInfo.h>

namespace NWholechart {

MapInfo::MapInfo(State state, qint64 progress) : state(state), progress(progress) {}

MapInfo::MapInfo(const MapInfo& other) = default;

MapInfo& MapInfo::operator=(const MapInfo& other) = default;

MapInfo::~MapInfo() = default;

bool MapInfo::Valid() const
{
    return !packageId.isEmpty() && state != MapInvalid;
}

} // namespace NWholechart
