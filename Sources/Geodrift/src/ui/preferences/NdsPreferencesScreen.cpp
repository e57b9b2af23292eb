#include "ui/preferences/NdsPreferencesScreen.h"

#include "supervisor/ScreenSupervisor.h"
#include "ui/common/UiUtilities.h"

#include <QEvent>

namespace {

const char* const kStyleSheet = ":/Styles/NdsPreferencesScreen.qss";

} // namespace

NdsPreferencesScreen::NdsPreferencesScreen(ScreenSupervisor* supervisor, QWidget* parent)
    : QWidget(parent), iStewardManager(supervisor)
{
    setObjectName(QStringLiteral("NdsPreferencesScreen"));
    applyStyleSheetFile(QLatin1String(kStyleSheet), this);
}

NdsPreferencesScreen::~NdsPreferencesScreen() = default;

void NdsPreferencesScreen::loadPreferences()
{
    populateLegalLabel();
    populateLanguageComboBox();
    iUnsavedChanges = false;
}

void NdsPreferencesScreen::reloadStyleSheet()
{
    applyStyleSheetFile(QLatin1String(kStyleSheet), this);
}

void NdsPreferencesScreen::on_pushButtonGeneral_clicked() {}

void NdsPreferencesScreen::on_pushButtonAbout_clicked() {}

void NdsPreferencesScreen::on_checkBoxAutoStart_toggled(bool)
{
    iUnsavedChanges = true;
}

void NdsPreferencesScreen::on_comboBoxLanguage_currentIndexChanged(int)
{
    iUnsavedChanges = true;
}

void NdsPreferencesScreen::on_pushButtonSavePreferences_clicked()
{
    iUnsavedChanges = false;
}

void NdsPreferencesScreen::on_pushButtonCancelPreferences_clicked()
{
    emit showMessageDiscardSettings();
}

void NdsPreferencesScreen::on_pushButtonTermsAndConditions_clicked() {}

void NdsPreferencesScreen::on_pushButtonOpenSourceLicenses_clicked() {}

void NdsPreferencesScreen::on_pushButtonCopyrightMapData_clicked() {}

void NdsPreferencesScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        loadPreferences();
}

void NdsPreferencesScreen::populateLanguageComboBox() {}

void NdsPreferencesScreen::populateLegalLabel() {}
