/*
 * Gathers the application's settings in one object: names, version, folders, service and web
 * addresses, and the translations found on disk. The constructor works them out in order, later
 * values building on earlier ones, when instance() is first called. The test hooks can replace
 * hosts at that moment, while brand() asks its hook on every call. matchLanguage picks a locale
 * name from the translations found, and translationFilePath turns such a name into a path.
 */
#include "config/ApplicationConfig.h"

#include "config/DataFolder.h"
#include "testhooks/TestHooks.h"

#include <Wholechart/GatewayKeys.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

// The service hosts of this build (CMake cache GEODRIFT_UPDATE_SERVICE_HOST,
// GEODRIFT_QB60_GATEWAY_HOST, GEODRIFT_QB61_GATEWAY_HOST); the defaults never resolve.
#ifndef GEODRIFT_UPDATE_SERVICE_HOST
#define GEODRIFT_UPDATE_SERVICE_HOST "update-service.invalid"
#endif
#ifndef GEODRIFT_QB60_GATEWAY_HOST
#define GEODRIFT_QB60_GATEWAY_HOST "qb60-gateway.invalid"
#endif
#ifndef GEODRIFT_QB61_GATEWAY_HOST
#define GEODRIFT_QB61_GATEWAY_HOST "qb61-gateway.invalid"
#endif
// The hosts of the web pages the screens open (GEODRIFT_WEB_SHOP_HOST, GEODRIFT_MAP_SHOP_HOST,
// GEODRIFT_OPEN_SOURCE_HOST).
#ifndef GEODRIFT_WEB_SHOP_HOST
#define GEODRIFT_WEB_SHOP_HOST "web-shop.invalid"
#endif
#ifndef GEODRIFT_MAP_SHOP_HOST
#define GEODRIFT_MAP_SHOP_HOST "map-shop.invalid"
#endif
#ifndef GEODRIFT_OPEN_SOURCE_HOST
#define GEODRIFT_OPEN_SOURCE_HOST "open-source.invalid"
#endif

namespace {

constexpr int kMajor = 2;
constexpr int kMinor = 9;
constexpr int kPatch = 0;
constexpr int kBuild = 386;

// The service's URL: the test environment's loopback origin when the test build names one,
// else HTTPS on the build's host; the path is fixed.
QString serviceUrl(TestHooks::Service service, const char* host, const char* path)
{
    QString origin = TestHooks::ServiceOrigin(service);
    if (origin.isEmpty())
        origin = QStringLiteral("https://") + QString::fromUtf8(host);
    return origin + QLatin1String(path);
}

// A web page's origin: HTTPS on the host the test environment names, else on the build's host.
QString linkOrigin(TestHooks::Link link, const char* host)
{
    QString name = TestHooks::LinkHost(link);
    if (name.isEmpty())
        name = QString::fromUtf8(host);
    return QStringLiteral("https://") + name;
}

} // namespace

ApplicationConfig& ApplicationConfig::instance()
{
    // Built on the first call and kept until the program ends. The application object has to exist
    // by then, as the executable's folder comes from it.
    static ApplicationConfig config(QCoreApplication::applicationDirPath());
    return config;
}

ApplicationConfig::ApplicationConfig(const QString& executableFolder)
{
    // These two names decide the data location below.
    QCoreApplication::setApplicationName(QStringLiteral("CHARTFIX1"));
    QCoreApplication::setOrganizationName(QStringLiteral("Veltor"));

    iBrand = QStringLiteral("Zeph");
    iProductName = QStringLiteral("Geodrift");
    iVersion = QStringLiteral("%1.%2.%3.%4").arg(kMajor).arg(kMinor).arg(kPatch).arg(kBuild);
    iShortVersion = QStringLiteral("%1.%2.%3").arg(kMajor).arg(kMinor).arg(kPatch);

    // Qt appends the organisation and application names, so the path ends in "Veltor/CHARTFIX1".
    // Changing either name would move the data folder away from existing data.
    iDataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // A folder that cannot be made is met, and reported, by its writers.
    createDataFolder(iDataFolder.toStdString());

    const QChar separator = QDir::separator();
    iResourcesFolder = executableFolder + separator + QStringLiteral("Resources");
    iFontsFolder = iResourcesFolder + separator + QStringLiteral("Fonts");
    // Uses the built-in brand and not brand(), so a brand set by the test hooks does not move this
    // folder.
    iTranslationsFolder = iResourcesFolder + separator + iBrand + separator + QStringLiteral("Translations");

    iUpdateFetchUrl =
        serviceUrl(TestHooks::Service::Update, GEODRIFT_UPDATE_SERVICE_HOST, "/nds-prod/updates/1/fetch");
    iFullMapSettings.qb60GatewayUrl =
        serviceUrl(TestHooks::Service::QB60, GEODRIFT_QB60_GATEWAY_HOST, "/cuag/v1");
    iFullMapSettings.qb61GatewayUrl =
        serviceUrl(TestHooks::Service::QB61, GEODRIFT_QB61_GATEWAY_HOST, "/cuag/v1");
    iFullMapSettings.qb60ApiKey = GetQB60APIGeeKey();
    iFullMapSettings.qb61ApiKey = GetQB61APIGeeKey();

    iPreferredUpdateType = NChartfix::EPreferredUpdateTypeNone;
    iFullMapSettings.metaDataFolder = QStringLiteral("VeltorNDSUpdate/meta_data");
    iFullMapSettings.fullMapFolder = QStringLiteral("VeltorNDSFull");

    // Needs the folder set above. The files are listed once, so a translation added while the
    // program runs is not noticed.
    iTranslations = translationsIn(iTranslationsFolder);

    iWebShopOrigin = linkOrigin(TestHooks::Link::WebShop, GEODRIFT_WEB_SHOP_HOST);
    iMapShopOrigin = linkOrigin(TestHooks::Link::MapShop, GEODRIFT_MAP_SHOP_HOST);
    iOpenSourceOrigin = linkOrigin(TestHooks::Link::OpenSource, GEODRIFT_OPEN_SOURCE_HOST);
}

QString ApplicationConfig::brand() const
{
    return TestHooks::Brand().value_or(iBrand);
}

QString ApplicationConfig::matchLanguage(const QString& localeName) const
{
    return matchLanguage(localeName, iTranslations);
}

QString ApplicationConfig::matchLanguage(const QString& localeName, const QList<QLocale>& translations)
{
    // The system names its languages "en-GB"; the translations are named "en_GB".
    const QString name = QString(localeName).replace(QLatin1Char('-'), QLatin1Char('_'));
    const QLocale::Language language = QLocale(name).language();
    QString sameLanguage;
    // An exact name wins at once; otherwise the last translation of the same language is kept.
    // With en_GB and en_US in this order, "en-US" gives en_US, "en-AU" also gives en_US, and
    // "fr-FR" falls through to en_GB. That fallback is returned even when the list is empty.
    for (const QLocale& translation : translations) {
        if (translation.name() == name)
            return name;
        if (translation.language() == language)
            sameLanguage = translation.name();
    }
    return sameLanguage.isEmpty() ? QStringLiteral("en_GB") : sameLanguage;
}

QString ApplicationConfig::translationFilePath(const QString& localeName) const
{
    // The prefix must match the filter in translationsIn. The path carries no ".qm", which the
    // translator's load adds.
    return iTranslationsFolder + QDir::separator() + QStringLiteral("VeltorSteward_") + localeName;
}

QString ApplicationConfig::resourcesPath()
{
    // Works out the same folder as iResourcesFolder without reading the configuration's fields.
    return QCoreApplication::applicationDirPath() + QDir::separator() + QStringLiteral("Resources");
}

QList<QLocale> ApplicationConfig::translationsIn(const QString& folder)
{
    QList<QLocale> translations;
    // A missing folder gives an empty list, not an error.
    const QStringList names = QDir(folder).entryList({QStringLiteral("VeltorSteward_*.qm")});
    for (QString name : names) {
        // "VeltorSteward_en_GB.qm" first loses its suffix, then everything up to the first
        // underscore, leaving "en_GB". Searching for the last underscore would leave only "GB".
        name.truncate(name.lastIndexOf(QLatin1Char('.')));
        name.remove(0, name.indexOf(QLatin1Char('_')) + 1);
        translations.append(QLocale(name));
    }
    return translations;
}
