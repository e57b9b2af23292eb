/*
 * Sets the fonts of the map management screen in code, taking each form from the screen's getters
 * and assigning one regular font to the plain texts and a bolder one to a single header's buttons.
 * The forms must already exist when this runs, because the pointers are used unchecked.
 */
#include "ui/screens/MapScreenFonts.h"

#include "ui/common/Fonts.h"
#include "ui/screens/NdsMapManagementScreen.h"

#include "ui_NdsFooterWidget.h"
#include "ui_NotificationBanner.h"
#include "ui_ZephNdsHeaderWidget.h"

void applyFonts(NdsMapManagementScreen& screen)
{
    const QFont regular = fontByType(ArialRegular, 12);
    // Child widgets without a font of their own inherit this one.
    screen.setFont(regular);
    for (const Ui::NotificationBanner* banner :
         {screen.getNotificationBanner(), screen.getPreferencesNotificationBanner()}) {
        banner->labelNotificationTitle->setFont(regular);
        banner->labelNotificationText->setFont(regular);
    }
    const Ui::NdsFooterWidget* footer = screen.getFooter();
    for (QLabel* label : {footer->labelNavigationSystem, footer->labelHeadUnitSpace, footer->labelMemoryDrive,
                          footer->labelUSBDriveSpace})
        label->setFont(regular);
    const Ui::ZephNdsHeaderWidget* zeph = screen.getZephHeader();
    const QFont tabs = fontByType(MontserratSemiBoldBold, 13);
    for (QPushButton* button :
         {zeph->pushButtonAddMaps, zeph->pushButtonInstalledMaps, zeph->pushButtonChartfixes,
          zeph->pushButtonHelp, zeph->pushButtonPreferences})
        button->setFont(tabs);
}
