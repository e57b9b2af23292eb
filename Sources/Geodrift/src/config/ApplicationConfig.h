#pragma once

#include <Chartfix/TPreferredUpdateType.h>
#include <Wholechart/Settings.h>

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// Every fixed value of the application: the names under which Qt files its data, the brand, the
// product name and version, the folders of its data and resources, the update service's endpoint,
// the preferred update type, the full-map manager's settings and the installed translations.
// Filled once in the constructor and only read afterwards.
//
// Threads: instance() is first called on the GUI thread during start-up, after the application
// object exists and before any other thread of the program; afterwards the object is read-only
// and may be read from any thread.
//
// Service and web-page hosts are build settings (GEODRIFT_*_HOST), keys deployment settings:
// neither is ever logged by anyone (the update URL is used with "?key=").
class ApplicationConfig
{
public:
    // The one configuration, for the folder of the running executable.
    static ApplicationConfig& instance();

    // A configuration for an executable in executableFolder (tests make their own).
    explicit ApplicationConfig(const QString& executableFolder);
    ApplicationConfig(const ApplicationConfig&) = delete;
    ApplicationConfig& operator=(const ApplicationConfig&) = delete;

    // "Zeph"; a test build may name another brand (TestHooks::Brand).
    QString brand() const;
    const QString& productName() const { return iProductName; }
    const QString& version() const { return iVersion; }
    const QString& shortVersion() const { return iShortVersion; }
    const QString& dataFolder() const { return iDataFolder; }
    const QString& resourcesFolder() const { return iResourcesFolder; }
    const QString& fontsFolder() const { return iFontsFolder; }
    const QString& translationsFolder() const { return iTranslationsFolder; }
    std::optional<int> logLevel() const { return iLogLevel; }
    const QString& updateFetchUrl() const { return iUpdateFetchUrl; }
    const std::optional<QString>& updateAccessKey() const { return iUpdateAccessKey; }
    NChartfix::TPreferredUpdateType preferredUpdateType() const { return iPreferredUpdateType; }
    const NWholechart::Settings& fullMapSettings() const { return iFullMapSettings; }
    const QList<QLocale>& translations() const { return iTranslations; }
    // Origins ("https://host") of the web pages the screens open; each screen adds its fixed path.
    const QString& webShopOrigin() const { return iWebShopOrigin; }
    const QString& mapShopOrigin() const { return iMapShopOrigin; }
    const QString& openSourceOrigin() const { return iOpenSourceOrigin; }

    // The installed translation that best serves a locale name such as "de_AT" or "en-GB".
    QString matchLanguage(const QString& localeName) const;
    static QString matchLanguage(const QString& localeName, const QList<QLocale>& translations);

    // The translation file of a locale, without ".qm" (QTranslator::load adds it).
    QString translationFilePath(const QString& localeName) const;

    // "Resources" in the running executable's folder.
    static QString resourcesPath();

    // One locale per "VeltorSteward_*.qm" file in folder, in the folder's name order (case
    // ignored); empty when the folder is missing.
    static QList<QLocale> translationsIn(const QString& folder);

private:
    QString iBrand;
    QString iProductName;
    QString iVersion;
    QString iShortVersion;
    QString iDataFolder;
    QString iResourcesFolder;
    QString iFontsFolder;
    QString iTranslationsFolder;
    std::optional<int> iLogLevel;
    QString iUpdateFetchUrl;
    std::optional<QString> iUpdateAccessKey;
    NChartfix::TPreferredUpdateType iPreferredUpdateType = NChartfix::EPreferredUpdateTypeNone;
    NWholechart::Settings iFullMapSettings;
    QList<QLocale> iTranslations;
    QString iWebShopOrigin;
    QString iMapShopOrigin;
    QString iOpenSourceOrigin;
};
