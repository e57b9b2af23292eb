#pragma once

// The map area's tabs, numbered as the pages of stackedWidgetManageMaps, and the two requests of
// the tab selection that name no page of it. The numbers are those the screen's integer
// operations (showSelectedMapsTab) take.
enum MapTab : int
{
    MapTabPreferences = -2, // the preferences page (of the main stack), the tab kept behind it
    MapTabRemembered = -1,  // the remembered tab
    MapTabChartfixes = 0,   // "Map updates"
    MapTabInstalledMaps = 1,
    MapTabAddMaps = 2,
    MapTabMapsMessage = 3, // a message on the map area
};
