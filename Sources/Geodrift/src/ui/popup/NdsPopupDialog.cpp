#include "ui/popup/NdsPopupDialog.h"

#include "supervisor/ScreenSupervisor.h"
#include "ui/common/UiUtilities.h"

#include <QTimer>

namespace {

const char* const kStyleSheet = ":/Styles/NdsPopupDialog.qss";

} // namespace

NdsPopupDialog::NdsPopupDialog(ScreenSupervisor* supervisor, QWidget* parent)
    : QDialog(parent), iStewardManager(supervisor)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    applyStyleSheetFile(QLatin1String(kStyleSheet), this);
}

NdsPopupDialog::~NdsPopupDialog() = default;

void NdsPopupDialog::setState(ApplicationState state)
{
    if (state != iState)
        iState = state;
}

void NdsPopupDialog::placeNearTrayIcon(const QRect&)
{
    setVisible(false);
    updateStatusLine();
    updateContent();
}

void NdsPopupDialog::reloadStyleSheet()
{
    applyStyleSheetFile(QLatin1String(kStyleSheet), this);
}

void NdsPopupDialog::setVisible(bool visible)
{
    QDialog::setVisible(visible);
}

void NdsPopupDialog::onLeaveTimeout()
{
    startFadeOut();
}

void NdsPopupDialog::onFadeTimeout() {}

void NdsPopupDialog::onOpenMainWindow()
{
    emit showMainWindow();
}

void NdsPopupDialog::onOpenNewUpdateWindow()
{
    emit showNewUpdateWindow();
}

void NdsPopupDialog::onUpdateMap()
{
    emit showWholechart();
}

void NdsPopupDialog::onLinkButtonClicked() {}

void NdsPopupDialog::enterEvent(QEvent* event)
{
    QDialog::enterEvent(event);
}

void NdsPopupDialog::leaveEvent(QEvent* event)
{
    QDialog::leaveEvent(event);
}

void NdsPopupDialog::mouseReleaseEvent(QMouseEvent* event)
{
    QDialog::mouseReleaseEvent(event);
}

void NdsPopupDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
}

void NdsPopupDialog::updateStatusLine() {}

void NdsPopupDialog::updateContent() {}

void NdsPopupDialog::startLeaveTimer() {}

void NdsPopupDialog::startFadeOut() {}
