#pragma once

#include <QWidget>

class ScreenSupervisor;

namespace Ui {
class NdsPreferencesScreen;
}

// The settings page of the map management screen: the General page (language of the user
// interface, start with the log-on) and the About page (version, copyright, three links, the legal
// text). Changes stay in the widgets until the user saves them; the page keeps a flag of unsaved
// changes that the map management screen asks before it leaves the page.
//
// Threads: GUI thread only. Preferences locks its own accessors.
class NdsPreferencesScreen : public QWidget
{
    Q_OBJECT

public:
    // Without a supervisor the language list stays empty and no language change is announced.
    NdsPreferencesScreen(ScreenSupervisor* supervisor, QWidget* parent);
    ~NdsPreferencesScreen() override;

    // Fills the page from the stored preferences; the page is clean and on General afterwards.
    void loadPreferences();
    bool hasUnsavedChanges() const { return iUnsavedChanges; }
    // Applies ":/Styles/NdsPreferencesScreen.qss" again.
    void reloadStyleSheet();
    Ui::NdsPreferencesScreen* form() const { return iForm; }

signals:
    // Cancel was pressed: the map management screen asks whether to discard the changes.
    void showMessageDiscardSettings();

private slots:
    void on_pushButtonGeneral_clicked();
    void on_pushButtonAbout_clicked();
    void on_checkBoxAutoStart_toggled(bool checked);
    void on_comboBoxLanguage_currentIndexChanged(int index);
    void on_pushButtonSavePreferences_clicked();
    void on_pushButtonCancelPreferences_clicked();
    void on_pushButtonTermsAndConditions_clicked();
    void on_pushButtonOpenSourceLicenses_clicked();
    void on_pushButtonCopyrightMapData_clicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void populateLanguageComboBox();
    void populateLegalLabel();
    // The page buttons and the About page's links and texts aligned to the language's reading
    // direction.
    void stylePageButtons();
    void showPage(int page);
    // Save enabled and Cancel shown (dirty), or the other way round (clean).
    void setUnsavedChanges(bool unsaved);

    Ui::NdsPreferencesScreen* iForm;
    ScreenSupervisor* iStewardManager;
    bool iUnsavedChanges = false;
};
