/*
 * Builds the rows of a language list from the available translations, sorted by a QMap keyed on
 * the display name, and finds the row to preselect; the index is a position in the very vector
 * passed in.
 */
#include "ui/preferences/LanguageList.h"

#include <QMap>

namespace LanguageList {

QVector<Entry> entries(const QList<QLocale>& translations)
{
    QMap<QString, QLocale> byName;
    for (const QLocale& locale : translations) {
        QString name = locale.nativeLanguageName();
        if (!name.isEmpty())
            name[0] = name.at(0).toUpper();
        byName.insert(name, locale);
    }
    QVector<Entry> result;
    result.reserve(byName.size());
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        result.append({it.key(), it.value()});
    return result;
}

int selection(const QVector<Entry>& entries, const QString& storedLanguage)
{
    const auto indexOf = [&entries](const QLocale& locale) {
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).locale == locale)
                return i;
        }
        return -1;
    };
    // Whole locales are compared: "de" becomes de_DE and matches that entry, but not de_AT. An
    // unrecognised name becomes the C locale.
    int index = indexOf(QLocale(storedLanguage));
    if (index < 0)
        index = indexOf(QLocale(QStringLiteral("en_GB")));
    if (index < 0 && !entries.isEmpty())
        index = 0;
    return index;
}

} // namespace LanguageList
