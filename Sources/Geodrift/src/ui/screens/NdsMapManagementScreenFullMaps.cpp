// What the map management screen does for full-map rows, full-map download reports, the answers
// to its messages and changes of the application state.
#include "ui/screens/NdsMapManagementScreen.h"

void NdsMapManagementScreen::onFullMapDownloadComplete(QString, NWholechart::IManager::Result)
{
    logEnter("onFullMapDownloadComplete");
}

void NdsMapManagementScreen::onFullMapDownloadPaused(QString)
{
    logEnter("onFullMapDownloadPaused");
}

void NdsMapManagementScreen::onDownloadingProgress(QString, qint64, qint64)
{
    logEnter("onDownloadingProgress");
}

void NdsMapManagementScreen::onButtonFullMapActionPressed()
{
    logEnter("onButtonFullMapActionPressed");
}

void NdsMapManagementScreen::onButtonFullMapDiscardPressed()
{
    logEnter("onButtonFullMapDiscardPressed");
}

void NdsMapManagementScreen::onMessageScreenPrimaryButton(NdsMessageScreen::MessageScreenType, QString, int)
{
    logEnter("onMessageScreenPrimaryButton");
}

void NdsMapManagementScreen::onMessageScreenSecondaryButton(NdsMessageScreen::MessageScreenType, QString, int)
{
    logEnter("onMessageScreenSecondaryButton");
}

void NdsMapManagementScreen::onApplicationStateChanged(ApplicationState)
{
    logEnter("onApplicationStateChanged");
}

void NdsMapManagementScreen::showNewUpdateScreen()
{
    logEnter("showNewUpdateScreen");
}
