// The map management screen's page and tab selection and its message pages.
#include "ui/screens/NdsMapManagementScreen.h"

void NdsMapManagementScreen::showSelectedMapsTab(int)
{
    logEnter("showSelectedMapsTab");
}

void NdsMapManagementScreen::enableTabButtons(bool, bool) {}

void NdsMapManagementScreen::showMessageScreen(NdsMessageScreen::MessageScreenType, const QString&) {}

void NdsMapManagementScreen::showQuitApplicationScreen()
{
    enableTabButtons(true, false);
    iMessageScreen->showMessage(NdsMessageScreen::QuitApplicationScreen);
    stackedWidgetMainWindow->setCurrentIndex(2);
    ShowNotificationBanner();
}

void NdsMapManagementScreen::showMandatoryFullMapDownloadingScreen()
{
    logEnter("showMandatoryFullMapDownloadingScreen");
}
