// The map management screen's brand headers, texts and language direction.
#include "ui/screens/NdsMapManagementScreen.h"

#include "config/ApplicationConfig.h"
#include "supervisor/ScreenSupervisor.h"
#include "ui/common/UiUtilities.h"
#include "ui/preferences/NdsPreferencesScreen.h"
#include "ui/rows/TableViewMapRow.h"

#include "ui_LumoNdsHeaderWidget.h"
#include "ui_NdsFooterWidget.h"
#include "ui_NotificationBanner.h"
#include "ui_OstrandNdsHeaderWidget.h"
#include "ui_QRTNdsHeaderWidget.h"
#include "ui_ZephNdsHeaderWidget.h"

#include <QScrollBar>
#include <QTimer>

#include <array>

namespace {

const char* const kStyleSheet = ":/Styles/NdsMapManagementScreen.qss";
constexpr int kStickBarDelayMs = 100;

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

bool anyEnabled(std::initializer_list<const QPushButton*> buttons)
{
    for (const QPushButton* button : buttons) {
        if (button->isEnabled())
            return true;
    }
    return false;
}

} // namespace

void NdsMapManagementScreen::showBrandHeader()
{
    const std::array<std::pair<Brand, QWidget*>, 4> placeholders{{
        {Brand::Zeph, ZephWidgetHeaderPlaceholder},
        {Brand::Lumo, LumoWidgetHeaderPlaceholder},
        {Brand::Ostrand, OstrandWidgetHeaderPlaceholder},
        {Brand::Kelverston, QRTWidgetHeaderPlaceholder},
    }};
    const Brand brand = configuredBrand();
    if (brand != Brand::Unknown) {
        for (const auto& [owner, placeholder] : placeholders)
            placeholder->setVisible(owner == brand);
    }
    applyStyleSheetFile(QLatin1String(kStyleSheet), this);
    if (iPreferencesScreen)
        iPreferencesScreen->reloadStyleSheet();
    for (TableViewMapRow* row : iPackageRows.keys())
        row->reloadStyleSheet();
}

bool NdsMapManagementScreen::retranslateBrandHeader()
{
    // The header whose texts are re-read, and whether one of its tabs can be used.
    switch (configuredBrand()) {
    case Brand::Zeph:
        iZephHeader->retranslateUi(ZephWidgetHeaderPlaceholder);
        return anyEnabled({iZephHeader->pushButtonChartfixes, iZephHeader->pushButtonInstalledMaps,
                           iZephHeader->pushButtonAddMaps});
    case Brand::Lumo:
        iLumoHeader->retranslateUi(LumoWidgetHeaderPlaceholder);
        return anyEnabled({iLumoHeader->pushButtonChartfixes, iLumoHeader->pushButtonInstalledMaps,
                           iLumoHeader->pushButtonAddMaps});
    case Brand::Ostrand:
        iOstrandHeader->retranslateUi(OstrandWidgetHeaderPlaceholder);
        return anyEnabled({iOstrandHeader->pushButtonChartfixes, iOstrandHeader->pushButtonInstalledMaps,
                           iOstrandHeader->pushButtonAddMaps});
    case Brand::Kelverston:
        iQRTHeader->retranslateUi(QRTWidgetHeaderPlaceholder);
        return anyEnabled({iQRTHeader->pushButtonChartfixes, iQRTHeader->pushButtonInstalledMaps,
                           iQRTHeader->pushButtonAddMaps});
    case Brand::Unknown:
        break;
    }
    return false;
}

void NdsMapManagementScreen::retranslate()
{
    const Qt::LayoutDirection direction =
        ScreenSupervisor::IsRightToLeftLanguage() ? Qt::RightToLeft : Qt::LeftToRight;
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
        storeScrollPositions();
        AdjustUpdatesModel();
        restoreScrollPositions();
        for (QTableWidget* table : {tableWidgetChartfixes, tableWidgetInstalledMaps, tableWidgetAddedMaps})
            configureMapTable(table);
    }

    applyStyleSheetFile(QLatin1String(kStyleSheet), this);
    QTimer::singleShot(kStickBarDelayMs, Qt::PreciseTimer, this,
                       &NdsMapManagementScreen::OnUpdateMemoryDriveFreeSpace);
    UpdateNavigationDeviceFreeSpace();
}

void NdsMapManagementScreen::restoreScrollPositions()
{
    const std::array<std::pair<QTableWidget*, int*>, 3> tables{{
        {tableWidgetChartfixes, &iChartfixesScrollPosition},
        {tableWidgetInstalledMaps, &iInstalledMapsScrollPosition},
        {tableWidgetAddedMaps, &iAddedMapsScrollPosition},
    }};
    for (const auto& [table, saved] : tables) {
        if (*saved > 0) {
            table->verticalScrollBar()->setValue(*saved);
            *saved = 0;
        }
    }
}
