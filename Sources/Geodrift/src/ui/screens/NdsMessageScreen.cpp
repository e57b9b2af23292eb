#include "ui/screens/NdsMessageScreen.h"

#include "supervisor/ScreenSupervisor.h"

NdsMessageScreen::NdsMessageScreen(ScreenSupervisor* supervisor, QWidget* parent)
    : QWidget(parent), iStewardManager(supervisor)
{
    setObjectName(QStringLiteral("NdsMessageScreen"));
}

NdsMessageScreen::~NdsMessageScreen() = default;

void NdsMessageScreen::showMessage(MessageScreenType type, const QString&)
{
    iCurrentType = type;
    iDownloadProgressShown = type == FullMapDownloadingScreen;
}

void NdsMessageScreen::showMessage(MessageScreenType type)
{
    iCurrentType = type;
    iDownloadProgressShown = false;
}

void NdsMessageScreen::configure(const QString&, const QString&, const QString&, const QString&, int,
                                 const QString&, int)
{}

void NdsMessageScreen::onPrimaryButtonPressed() {}

void NdsMessageScreen::onSecondaryButtonPressed() {}

void NdsMessageScreen::onDownloadingProgress(QString, qint64, qint64) {}

void NdsMessageScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}
