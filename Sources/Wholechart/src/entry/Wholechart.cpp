/*
 * Creates the manager and answers questions about its maps and about version texts. Each map query
 * takes one result of GetMaps and filters it or looks up an id in it, so the caller gets copies
 * that do not follow later changes. A null manager is allowed: it gives an empty map, or an entry
 * in state MapInvalid.
 */
#include <Wholechart/Wholechart.h>

#include "manager/Manager.h"
#include "service/VersionNumber.h"

namespace NWholechart {
namespace {

template <typename Keep> MapInfoMap Filtered(const std::shared_ptr<IManager>& manager, Keep keep)
{
    MapInfoMap kept;
    if (!manager)
        return kept;
    // Held in a local for the whole loop, so that both iterators belong to the same map.
    const MapInfoMap maps = manager->GetMaps();
    for (auto it = maps.cbegin(); it != maps.cend(); ++it) {
        if (keep(it.value()))
            kept.insert(it.key(), it.value());
    }
    return kept;
}

} // namespace

std::shared_ptr<IManager> CreateManager(const Settings& settings, const QString& locale)
{
    return std::make_shared<Manager>(settings, locale);
}

MapInfoMap MandatoryMaps(const std::shared_ptr<IManager>& manager)
{
    return Filtered(manager,
                    [](const MapInfo& map) { return map.state == MapInfo::MapAvailable && map.mandatory; });
}

MapInfoMap MapsByState(MapInfo::State state, const std::shared_ptr<IManager>& manager)
{
    return Filtered(manager, [state](const MapInfo& map) { return map.state == state; });
}

MapInfo MapInfoById(const QString& mapId, const std::shared_ptr<IManager>& manager)
{
    if (!manager)
        return MapInfo(MapInfo::MapInvalid, 0);
    const MapInfoMap maps = manager->GetMaps();
    const auto it = maps.constFind(mapId);
    return it == maps.cend() ? MapInfo(MapInfo::MapInvalid, 0) : it.value();
}

// Gives no value when either text fails to parse, so callers must test for that before using the
// number.
std::optional<int> CompareVersions(const QString& version, const QString& other)
{
    const std::optional<VersionNumber> mine = VersionNumber::Parse(version);
    const std::optional<VersionNumber> theirs = VersionNumber::Parse(other);
    if (!mine || !theirs)
        return std::nullopt;
    return mine->Compare(*theirs);
}

} // namespace NWholechart
