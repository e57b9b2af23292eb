// The map management screen's brand headers, texts and language direction.
#include "ui/screens/NdsMapManagementScreen.h"

#include "config/ApplicationConfig.h"
#include "supervisor/ScreenSupervisor.h"
#include "ui/common/UiUtilities.h"
#include "ui/preferences/NdsPreferencesScreen.h"
#include "ui/rows/TableViewMapRow.h"
#include "ui/screens/MapScreenConstants.h"

#include "ui_LumoNdsHeaderWidget.h"
#include "ui_NdsFooterWidget.h"
#include "ui_NotificationBanner.h"
#include "ui_OstrandNdsHeaderWidget.h"
#include "ui_QRTNdsHeaderWidget.h"
#include "ui_ZephNdsHeaderWidget.h"

#include <QScrollBar>

#include <array>

namespace {

// The brands that have a header of their own. Kelverston is the one shown with the QRT header
// form.
enum class Brand
{
    Zeph,
    Lumo,
    Ostrand,
    Kelverston,
    Unknown,
};

// The configured brand, compared exactly (letter case included).
Brand configuredBrand()
{
    // Read from the configuration at each call and not cached, so a changed brand takes effect at
    // the next call.
    const QString brand = ApplicationConfig::instance().brand();
    if (brand == QLatin1String("Zeph"))
        return Brand::Zeph;
    if (brand == QLatin1String("Lumo"))
        return Brand::Lumo;
    if (brand == QLatin1String("Ostrand"))
        return Brand::Ostrand;
    if (brand == QLatin1String("Kelverston"))
        return Brand::Kelverston;
    return Brand::Unknown;
}

// Re-reads a header form's texts; true when one of its three tabs can be used.
template <typename Header> bool retranslateHeader(Header* header, QWidget* placeholder)
{
    // The form's own retranslateUi() puts back the texts from the form; the enabled state that
    // enableTabButtons() set is not touched by it.
    header->retranslateUi(placeholder);
    return header->pushButtonChartfixes->isEnabled() || header->pushButtonInstalledMaps->isEnabled() ||
           header->pushButtonAddMaps->isEnabled();
}

} // namespace

// Shows the configured brand's header, hides the other three and applies the styles again, to the
// screen first and then to the preferences and the package rows.
void NdsMapManagementScreen::showBrandHeader()
{
    const std::array<std::pair<Brand, QWidget*>, 4> placeholders{{
        {Brand::Zeph, ZephWidgetHeaderPlaceholder},
        {Brand::Lumo, LumoWidgetHeaderPlaceholder},
        {Brand::Ostrand, OstrandWidgetHeaderPlaceholder},
        {Brand::Kelverston, QRTWidgetHeaderPlaceholder},
    }};
    const Brand brand = configuredBrand();
    // An unknown brand leaves the visibility of the four headers as it is, instead of hiding them
    // all.
    if (brand != Brand::Unknown) {
        for (const auto& [owner, placeholder] : placeholders)
            placeholder->setVisible(owner == brand);
    }
    applyStyleSheetFile(QLatin1String(MapScreen::kScreenStyleSheet), this);
    if (iPreferencesScreen)
        iPreferencesScreen->reloadStyleSheet();
    for (TableViewMapRow* row : iPackageRows.keys())
        row->reloadStyleSheet();
}

// Re-reads the texts of the configured brand's header alone. The result tells retranslate()
// whether to rebuild the tables: false when the three tabs are locked or the brand is unknown.
bool NdsMapManagementScreen::retranslateBrandHeader()
{
    switch (configuredBrand()) {
    case Brand::Zeph:
        return retranslateHeader(iZephHeader, ZephWidgetHeaderPlaceholder);
    case Brand::Lumo:
        return retranslateHeader(iLumoHeader, LumoWidgetHeaderPlaceholder);
    case Brand::Ostrand:
        return retranslateHeader(iOstrandHeader, OstrandWidgetHeaderPlaceholder);
    case Brand::Kelverston:
        return retranslateHeader(iQRTHeader, QRTWidgetHeaderPlaceholder);
    case Brand::Unknown:
        break;
    }
    return false;
}

// Pairs each table with the address of its stored position. Storing and restoring share this list,
// so both cover the same tables and write straight into the members.
std::array<std::pair<QTableWidget*, int*>, 3> NdsMapManagementScreen::scrollPositions()
{
    return {{
        {tableWidgetChartfixes, &iChartfixesScrollPosition},
        {tableWidgetInstalledMaps, &iInstalledMapsScrollPosition},
        {tableWidgetAddedMaps, &iAddedMapsScrollPosition},
    }};
}

// Brings the screen into the current language: first the layout direction, then the fixed texts,
// then the table rows and last the styles and space bars. The figures come late because
// retranslateUi() can put the form's own texts back.
void NdsMapManagementScreen::retranslate()
{
    const Qt::LayoutDirection direction =
        ScreenSupervisor::IsRightToLeftLanguage() ? Qt::RightToLeft : Qt::LeftToRight;
    // The direction is set on these widgets one by one rather than on the whole screen. The casts
    // give the list a single element type.
    for (QWidget* widget :
         {static_cast<QWidget*>(pageManageInstalledMaps), static_cast<QWidget*>(pageDeleteMaps),
          static_cast<QWidget*>(pageChartfixes), static_cast<QWidget*>(pageInstalledMaps),
          static_cast<QWidget*>(pageAddMaps), static_cast<QWidget*>(iPreferencesScreen),
          iZephHeader->ZephHeaderWidget, iOstrandHeader->OstrandHeaderWidget,
          iLumoHeader->LumoHeaderWidgetContainer, iQRTHeader->QRTHeaderWidgetContainer,
          iNotificationBanner->widgetNotificationBannerBackground,
          iPreferencesNotificationBanner->widgetNotificationBannerBackground, iFooter->widgetDriveSpace})
        widget->setLayoutDirection(direction);

    retranslateUi(this);
    iFooter->retranslateUi(iFooterWidget);

    if (retranslateBrandHeader()) {
        // The position is saved before AdjustUpdatesModel() and put back after it, so that the
        // user stays at the same place in a long table.
        storeScrollPositions();
        AdjustUpdatesModel();
        restoreScrollPositions();
        for (QTableWidget* table : {tableWidgetChartfixes, tableWidgetInstalledMaps, tableWidgetAddedMaps})
            configureMapTable(table);
    }

    applyStyleSheetFile(QLatin1String(MapScreen::kScreenStyleSheet), this);
    // The head-unit bar now, the stick's 100 ms later.
    RefreshFreeSpaceBars();
}

void NdsMapManagementScreen::restoreScrollPositions()
{
    for (const auto& [table, saved] : scrollPositions()) {
        // Zero means that nothing was stored. The scroll bar limits the value to its own range, so
        // a table that became shorter ends at its last line.
        if (*saved > 0) {
            table->verticalScrollBar()->setValue(*saved);
            *saved = 0;
        }
    }
}
