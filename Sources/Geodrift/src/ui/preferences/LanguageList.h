#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QVector>

// The entries of the preferences' language list. Any thread (pure functions).
namespace LanguageList {

struct Entry
{
    QString name;   // the language's own name, first letter upper-cased ("Deutsch", "Français")
    QLocale locale; // the translation it stands for
};

// One entry per native name, in ascending order of the names (plain text comparison); when two
// translations have the same name, the later one's locale is kept.
QVector<Entry> entries(const QList<QLocale>& translations);

// The entry to select: the one of the stored language, else English (en_GB), else the first;
// -1 for an empty list.
int selection(const QVector<Entry>& entries, const QString& storedLanguage);

} // namespace LanguageList
