#pragma once

#include <QWidget>

class ScreenSupervisor;

// The settings page of the map management screen: the General page (language of the user
// interface, start with the log-on) and the About page (version, copyright, three links, the legal
// text). Changes stay in the widgets until the user saves them; the page keeps a flag of unsaved
// changes that the map management screen asks before it leaves the page.
//
// Threads: GUI thread only.
class NdsPreferencesScreen : public QWidget
{
    Q_OBJECT

public:
    NdsPreferencesScreen(ScreenSupervisor* supervisor, QWidget* parent);
    ~NdsPreferencesScreen() override;

    // Fills the page from the stored preferences; the page is clean afterwards.
    void loadPreferences();
    bool hasUnsavedChanges() const { return iUnsavedChanges; }
    // Applies ":/Styles/NdsPreferencesScreen.qss" again.
    void reloadStyleSheet();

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

    ScreenSupervisor* iStewardManager;
    bool iUnsavedChanges = false;
};
