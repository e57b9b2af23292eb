/*
 * Wraps a reference to a living screen and hands its internals to a test. Values, lists and maps
 * come back as references, so writing through them changes the screen at once without running any
 * of its methods; child screens, headers and the footer come back as pointers. The probe has no
 * state of its own, so a temporary one is enough.
 */
#pragma once

#include "ui/screens/NdsMapManagementScreen.h"

// The GUI tests' view of the map management screen's members (the screen names it its friend).
// Each accessor hands out the member itself, so a test can read and set it.
class MapScreenProbe
{
public:
    explicit MapScreenProbe(NdsMapManagementScreen& screen) : iScreen(screen) {}

    int& currentTab() { return iScreen.iCurrentTab; }
    bool& preferencesOpen() { return iScreen.iPreferencesOpen; }
    bool& wasVisible() { return iScreen.iWasVisible; }
    bool& deleteMode() { return iScreen.iDeleteMode; }
    int& chartfixesScrollPosition() { return iScreen.iChartfixesScrollPosition; }
    int& installedMapsScrollPosition() { return iScreen.iInstalledMapsScrollPosition; }
    int& addedMapsScrollPosition() { return iScreen.iAddedMapsScrollPosition; }
    // Bind the result to auto& to change the screen's list; plain auto makes a copy, useful for
    // comparing before and after.
    NdsMapManagementScreen::PackageList& packagesToTransfer() { return iScreen.iPackagesToTransfer; }
    NdsMapManagementScreen::PackageList& availableUpdates() { return iScreen.iAvailableUpdates; }
    NdsMapManagementScreen::PackageList& installedMaps() { return iScreen.iInstalledMaps; }
    NdsMapManagementScreen::PackageList& availableMaps() { return iScreen.iAvailableMaps; }
    NdsMapManagementScreen::PackageList& markedForDeletion() { return iScreen.iMarkedForDeletion; }
    // Read with value() or contains(): operator[] on a missing key would insert an entry into the
    // screen's own map.
    QMap<TableViewMapRow*, NdsMapManagementScreen::PackagePtr>& packageRows() { return iScreen.iPackageRows; }
    QMap<TableViewMapRow*, QString>& fullMapRows() { return iScreen.iFullMapRows; }
    NdsPreferencesScreen* preferencesScreen() { return iScreen.iPreferencesScreen; }
    NdsMessageScreen* mapsMessageScreen() { return iScreen.iMapsMessageScreen; }
    NdsMessageScreen* messageScreen() { return iScreen.iMessageScreen; }
    Ui::LumoNdsHeaderWidget* lumoHeader() { return iScreen.iLumoHeader; }
    Ui::OstrandNdsHeaderWidget* ostrandHeader() { return iScreen.iOstrandHeader; }
    Ui::QRTNdsHeaderWidget* qrtHeader() { return iScreen.iQRTHeader; }
    QWidget* footerWidget() { return iScreen.iFooterWidget; }

private:
    // The screen must outlive the probe.
    NdsMapManagementScreen& iScreen;
};
