/*
 * Builds page addresses from a configured origin and a fixed path. Callers usually pass
 * linkLanguage() as the language code; the open-source page takes none.
 */
#include "ui/common/WebPages.h"

#include "config/ApplicationConfig.h"
#include "config/Preferences.h"
#include "ui/common/UiUtilities.h"

namespace WebPages {

QString linkLanguage()
{
    // Lower-casing comes first because mapLocaleCode() compares with lower-case codes: "nb_NO"
    // becomes "nb_no" and then "no_no".
    return mapLocaleCode(Preferences::instance().language().toLower());
}

QString supportPage(const QString& languageCode)
{
    // The origin is joined directly to a path that starts with a slash, so it should not end with
    // one.
    return ApplicationConfig::instance().webShopOrigin() +
           QStringLiteral("/%1/support.html#geodrift").arg(languageCode);
}

QString termsPage(const QString& languageCode)
{
    return ApplicationConfig::instance().mapShopOrigin() +
           QStringLiteral("/%1/legal.html#geodrift").arg(languageCode);
}

QString mapDataCopyrightPage(const QString& languageCode)
{
    return ApplicationConfig::instance().mapShopOrigin() +
           QStringLiteral("/%1/copyright.html").arg(languageCode);
}

QString openSourcePage()
{
    return ApplicationConfig::instance().openSourceOrigin() + QStringLiteral("/gpl/");
}

} // namespace WebPages
