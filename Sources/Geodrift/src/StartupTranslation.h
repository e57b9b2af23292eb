#pragma once

#include <QString>

class QTranslator;

// The start-up's translation: loads the translation file of the language into translator (the
// configuration's path, ".qm" added by Qt) and, when it loads, installs it in the application and
// makes the language the default locale. When it does not load, nothing changes. True when
// installed. GUI thread, with the application object.
bool installStartupTranslation(QTranslator& translator, const QString& language);
