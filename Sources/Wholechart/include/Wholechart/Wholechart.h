#pragma once

// The full-map library's entry points: the manager and the readers of its map table.
#include <Wholechart/GatewayKeys.h>
#include <Wholechart/IManager.h>
#include <Wholechart/MapInfo.h>
#include <Wholechart/Settings.h>
#include <Wholechart/WholechartExport.h>

#include <QString>

#include <memory>

namespace NWholechart {

// A manager for these settings; locale as "en_GB" (empty: "en-GB"). Nothing is started.
WHOLECHART_API std::shared_ptr<IManager> CreateManager(const Settings& settings, const QString& locale);

// Readers of the map table, from any thread. A null manager gives an empty table / invalid map.
// The offered maps that can only be installed whole (state MapAvailable, mandatory).
WHOLECHART_API MapInfoMap MandatoryMaps(const std::shared_ptr<IManager>& manager);
WHOLECHART_API MapInfoMap MapsByState(MapInfo::State state, const std::shared_ptr<IManager>& manager);
// A copy of the map, or MapInfo(MapInvalid, 0) when the table has no such id.
WHOLECHART_API MapInfo MapInfoById(const QString& mapId, const std::shared_ptr<IManager>& manager);

} // namespace NWholechart
