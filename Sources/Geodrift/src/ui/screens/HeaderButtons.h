#pragma once

#include "ui/screens/MapTab.h"

class QPushButton;

// The five buttons of one of the map management screen's header forms (the four brand variants
// have the same buttons under the same names).
struct HeaderButtons
{
    QPushButton* chartfixes;
    QPushButton* installedMaps;
    QPushButton* addMaps;
    QPushButton* preferences;
    QPushButton* help;

    // The button of a tab; MapTabPreferences gives the preferences button, the map-area message
    // that of "Map updates".
    QPushButton* buttonOf(MapTab tab) const
    {
        switch (tab) {
        case MapTabPreferences:
            return preferences;
        case MapTabInstalledMaps:
            return installedMaps;
        case MapTabAddMaps:
            return addMaps;
        default:
            return chartfixes;
        }
    }
};
