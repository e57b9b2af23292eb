#pragma once

#include <QLocale>
#include <QString>

class QTranslator;

namespace GuiTest {

// Registers the brand's resource file beside the test program (Resources/Zeph/
// applicationresources.rcc, as the program finds it) once per process, and the application fonts,
// so that style sheets, pictures and fonts are those of the program. True when registered.
bool loadBrandResources();

} // namespace GuiTest

// The program's translation of a locale ("de_DE", "he_IL", "en_GB") installed, Qt's default
// locale and the preferences' language set to it, while it exists; all three are put back after.
// The screens' texts follow on their next retranslation (installing sends the language-change
// event, delivered by the next processEvents).
class ScopedLanguage
{
public:
    explicit ScopedLanguage(const QString& locale);
    ~ScopedLanguage();
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

    bool loaded() const { return iLoaded; }

private:
    QTranslator* iTranslator;
    bool iLoaded;
    QString iPreviousLanguage;
    QLocale iPreviousLocale;
};
