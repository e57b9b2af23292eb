#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

// Small helpers that the main window and every screen share. They keep no state. GUI thread
// (sizeText and mapLocaleCode from any thread).

// The code used in web links for a lower-case locale code: "nb_no" is "no_no", "es_mx" "es_ar",
// any other code is itself.
QString mapLocaleCode(const QString& localeCode);

// Sets the whole file (UTF-8; as a rule a resource under ":/Styles/") as the widget's style
// sheet; a file that cannot be read leaves the widget as it was.
void applyStyleSheetFile(const QString& filePath, QWidget* widget);

// The byte count in the largest unit up to TB that it fills at least once ("1.50 KB" for 1536
// with precision 2); units are translated in the context "string_utilities".
QString sizeText(qint64 bytes, int precision);
