#include "ui/preferences/NdsPreferencesScreen.h"

#include "config/ApplicationConfig.h"
#include "config/Preferences.h"
#include "platform/LogTag.h"
#include "supervisor/ScreenSupervisor.h"
#include "ui/common/Fonts.h"
#include "ui/common/FormFonts.h"
#include "ui/common/UiUtilities.h"
#include "ui/common/WebPages.h"
#include "ui/preferences/LanguageList.h"

#include "ui_NdsPreferencesScreen.h"

#include <Logger/Logger.h>

#include <QDate>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QStyledItemDelegate>
#include <QUrl>

namespace {

const char* const kStyleSheet = ":/Styles/NdsPreferencesScreen.qss";
const char* const kLegalText = ":/Legal/license_win.htm";
const char* const kLegalHead = "<head>  <style>    a:link    {      color:%1    }  </style></head>";
const char* const kLinkColour = "blue";

void openPage(const QString& address)
{
    // A browser that does not start goes unnoticed.
    QDesktopServices::openUrl(QUrl(address));
}

} // namespace

NdsPreferencesScreen::NdsPreferencesScreen(ScreenSupervisor* supervisor, QWidget* parent)
    : QWidget(parent), iForm(new Ui::NdsPreferencesScreen), iStewardManager(supervisor)
{
    applyStyleSheetFile(QLatin1String(kStyleSheet), this);
    iForm->setupUi(this);
    applyFonts(this, FormFonts::kPreferencesScreen);
}

NdsPreferencesScreen::~NdsPreferencesScreen()
{
    delete iForm;
}

void NdsPreferencesScreen::loadPreferences()
{
    const ApplicationConfig& config = ApplicationConfig::instance();
    Preferences& preferences = Preferences::instance();

    QCheckBox* autoStart = iForm->checkBoxAutoStart;
    autoStart->setText(autoStart->text().replace(QLatin1String("%APPNAME%"), config.productName()));
    autoStart->setChecked(preferences.runAtStartup());

    QLabel* version = iForm->labelVersion;
    version->setText(version->text().replace(QLatin1String("%CURRENTVERSION%"), config.version()));

    // The notice is not translated: once filled it keeps its year.
    QLabel* copyright = iForm->labelCopyright;
    copyright->setText(copyright->text().replace(QLatin1String("%CURRENTYEAR%"),
                                                 QString::number(QDate::currentDate().year())));

    populateLegalLabel();
    stylePageButtons();
    populateLanguageComboBox();

    // The steps above may have fired the change slots: the page is clean only now.
    setUnsavedChanges(false);
    on_pushButtonGeneral_clicked();
}

void NdsPreferencesScreen::reloadStyleSheet()
{
    applyStyleSheetFile(QLatin1String(kStyleSheet), this);
}

void NdsPreferencesScreen::stylePageButtons()
{
    const bool rightToLeft = ScreenSupervisor::IsRightToLeftLanguage();
    const QString style =
        rightToLeft ? QStringLiteral("text-align: right") : QStringLiteral("text-align: left");
    // A style sheet's text alignment does not follow the layout direction: the About page's links
    // are aligned here too.
    for (QPushButton* button :
         {iForm->pushButtonGeneral, iForm->pushButtonAbout, iForm->pushButtonTermsAndConditions,
          iForm->pushButtonOpenSourceLicenses, iForm->pushButtonCopyrightMapData})
        button->setStyleSheet(style);
    // A label aligns its text by the text's own direction: the English copyright notice would sit
    // on the left of a Hebrew page.
    const Qt::Alignment side = Qt::AlignAbsolute | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    iForm->labelCopyright->setAlignment(side | Qt::AlignVCenter);
    iForm->labelVersion->setAlignment(side | Qt::AlignBottom);
}

void NdsPreferencesScreen::showPage(int page)
{
    stylePageButtons();
    (page == 0 ? iForm->pushButtonGeneral : iForm->pushButtonAbout)->setChecked(true);
    iForm->stackedWidgetPreferences->setCurrentIndex(page);
}

void NdsPreferencesScreen::setUnsavedChanges(bool unsaved)
{
    iForm->pushButtonSavePreferences->setEnabled(unsaved);
    iForm->pushButtonCancelPreferences->setVisible(unsaved);
    iUnsavedChanges = unsaved;
}

void NdsPreferencesScreen::on_pushButtonGeneral_clicked()
{
    showPage(0);
}

void NdsPreferencesScreen::on_pushButtonAbout_clicked()
{
    showPage(1);
}

void NdsPreferencesScreen::on_checkBoxAutoStart_toggled(bool)
{
    setUnsavedChanges(true);
}

void NdsPreferencesScreen::on_comboBoxLanguage_currentIndexChanged(int)
{
    setUnsavedChanges(true);
    iForm->comboBoxLanguage->setFont(fontByType(ArialRegular, 12));
}

void NdsPreferencesScreen::on_pushButtonSavePreferences_clicked()
{
    Preferences& preferences = Preferences::instance();
    preferences.setRunAtStartup(iForm->checkBoxAutoStart->isChecked());

    // An empty list selects nothing: the default locale's name is stored then.
    const QString language = iForm->comboBoxLanguage->currentData().value<QLocale>().name();
    if (preferences.setLanguage(language) && iStewardManager)
        emit iStewardManager->localeChanged(language);

    // A file that was not written is not shown as saved: Save stays at hand for another try.
    setUnsavedChanges(!preferences.Save());
}

void NdsPreferencesScreen::on_pushButtonCancelPreferences_clicked()
{
    emit showMessageDiscardSettings();
}

void NdsPreferencesScreen::on_pushButtonTermsAndConditions_clicked()
{
    openPage(WebPages::termsPage(WebPages::linkLanguage()));
}

void NdsPreferencesScreen::on_pushButtonOpenSourceLicenses_clicked()
{
    openPage(WebPages::openSourcePage());
}

void NdsPreferencesScreen::on_pushButtonCopyrightMapData_clicked()
{
    openPage(WebPages::mapDataCopyrightPage(WebPages::linkLanguage()));
}

void NdsPreferencesScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        iForm->retranslateUi(this);
        loadPreferences();
    }
}

void NdsPreferencesScreen::populateLanguageComboBox()
{
    QComboBox* list = iForm->comboBoxLanguage;
    list->clear();
    // A styled delegate, so that the style sheet reaches the drop-down's items too. The list
    // deletes the delegate it had.
    list->setItemDelegate(new QStyledItemDelegate(list));

    if (iStewardManager) {
        const QVector<LanguageList::Entry> entries =
            LanguageList::entries(ApplicationConfig::instance().translations());
        for (const LanguageList::Entry& entry : entries)
            list->addItem(entry.name, QVariant::fromValue(entry.locale));
        const int selected = LanguageList::selection(entries, Preferences::instance().language());
        if (selected >= 0)
            list->setCurrentIndex(selected);
    }
    list->setFont(fontByType(ArialRegular, 12));
}

void NdsPreferencesScreen::populateLegalLabel()
{
    QFile file{QLatin1String(kLegalText)};
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Logger::LogAllowed(logTag(this, "populateLegalLabel"),
                           QStringLiteral("Unable to open file: %1 besause of error %2")
                               .arg(file.fileName(), file.errorString()),
                           true, Logger::ELogWarning, 0);
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    iForm->labelLegal->setHtml(QString::fromLatin1(kLegalHead).arg(QLatin1String(kLinkColour)) + text);
}
