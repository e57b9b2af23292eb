#pragma once

// The full-map library's entry points: the manager and the readers of its map table.
#include <Wholechart/GatewayKeys.h>
#include <Wholechart/IManager.h>
#include <Wholechart/MapInfo.h>
#include <Wholechart/Settings.h>
#include <Wholechart/WholechartExport.h>

#include <QString>

#include <memory>
#include <optional>

namespace NWholechart {

// A manager for these settings; locale as "en_GB" (empty: "en-GB"). Nothing is started.
WHOLECHART_API std::shared_ptr<IManager> CreateManager(const Settings& settings, const QString& locale);

// Readers of the map table, from any thread. A null manager gives an empty table / invalid map.
// The offered maps that can only be installed whole (state MapAvailable, mandatory).
WHOLECHART_API MapInfoMap MandatoryMaps(const std::shared_ptr<IManager>& manager);
WHOLECHART_API MapInfoMap MapsByState(MapInfo::State state, const std::shared_ptr<IManager>& manager);
// A copy of the map, or MapInfo(MapInvalid, 0) when the table has no such id.
WHOLECHART_API MapInfo MapInfoById(const QString& mapId, const std::shared_ptr<IManager>& manager);

// Two version texts compared number by number, as the application version check compares them
// ("2.10.0" is newer than "2.9.0"; missing trailing numbers count as 0): below, at or above 0 as
// version is older than, equal to or newer than other; nothing when either text is not decimal
// numbers joined by ".". Any thread.
WHOLECHART_API std::optional<int> CompareVersions(const QString& version, const QString& other);

} // namespace NWholechart
