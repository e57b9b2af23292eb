// What the map management screen does for its tab buttons, the delete mode and the package rows.
#include "ui/screens/NdsMapManagementScreen.h"

#include <Lodestar/InstalledPackageWithState.h>

#include <QFontMetrics>

namespace {

constexpr int kDeleteButtonPadding = 50;

} // namespace

void NdsMapManagementScreen::onCancelButtonPressed()
{
    logEnter("onCancelButtonPressed");
}

void NdsMapManagementScreen::onManageMapsButtonPressed()
{
    logEnter("onManageMapsButtonPressed");
}

void NdsMapManagementScreen::onChartfixesButtonPressed()
{
    logEnter("onChartfixesButtonPressed");
}

void NdsMapManagementScreen::onInstalledMapsButtonPressed()
{
    logEnter("onInstalledMapsButtonPressed");
}

void NdsMapManagementScreen::onAddMapsButtonPressed()
{
    logEnter("onAddMapsButtonPressed");
}

void NdsMapManagementScreen::onPreferencesButtonPressed()
{
    logEnter("onPreferencesButtonPressed");
}

void NdsMapManagementScreen::onHelpButtonPressed()
{
    logEnter("onHelpButtonPressed");
}

void NdsMapManagementScreen::onUpdateMainWindowUI()
{
    logEnter("onUpdateMainWindowUI");
}

void NdsMapManagementScreen::onUpdateProgress(QSharedPointer<InstalledPackageWithState>, bool)
{
    logEnter("onUpdateProgress");
}

void NdsMapManagementScreen::onDeletionModeStateChange(QString)
{
    logEnter("onDeletionModeStateChange");
}

void NdsMapManagementScreen::onCheckBoxMarked()
{
    logEnter("onCheckBoxMarked");
}

void NdsMapManagementScreen::onDeleteMapsPressed()
{
    logEnter("onDeleteMapsPressed");
}

void NdsMapManagementScreen::onButtonMapActionPressed()
{
    logEnter("onButtonMapActionPressed");
}

void NdsMapManagementScreen::onButtonDiscardPressed()
{
    logEnter("onButtonDiscardPressed");
}

void NdsMapManagementScreen::onShowMessageDiscardSettings()
{
    logEnter("onShowMessageDiscardSettings");
}

void NdsMapManagementScreen::updateDeleteButton()
{
    const int marked = iMarkedForDeletion.size();
    pushButtonDeleteMaps->setEnabled(marked > 0);
    if (marked == 0)
        pushButtonDeleteMaps->setText(tr("Delete maps"));
    else if (marked == 1)
        pushButtonDeleteMaps->setText(tr("Delete 1 map"));
    else
        pushButtonDeleteMaps->setText(tr("Delete %1 maps").arg(marked));
    const QFontMetrics metrics(pushButtonDeleteMaps->font());
    pushButtonDeleteMaps->setFixedWidth(metrics.horizontalAdvance(pushButtonDeleteMaps->text()) +
                                        kDeleteButtonPadding);
}

void NdsMapManagementScreen::refreshPackageRows(const PackagePtr&) {}
