#pragma once

#include <QString>

// The web pages the screens open in the browser: the hosts are build settings
// (ApplicationConfig's origins), the paths are fixed here. languageCode goes into the path as it
// is given. GUI thread (the preferences are read).
namespace WebPages {

// The code of the user-interface language in web links: the stored language, lower-cased, through
// mapLocaleCode ("de_de", "no_no" for "nb_NO").
QString linkLanguage();

// The web shop's support page.
QString supportPage(const QString& languageCode);
// The map shop's terms and conditions.
QString termsPage(const QString& languageCode);
// The map shop's copyright notices of the map data.
QString mapDataCopyrightPage(const QString& languageCode);
// The open-source licences of the software (one page for every language).
QString openSourcePage();

} // namespace WebPages
