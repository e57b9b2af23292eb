/*
 * Prepares process-wide state for GUI tests: resources and fonts once, the language for the length
 * of a scope.
 */
#include "GuiTestEnvironment.h"

#include "config/ApplicationConfig.h"
#include "config/Preferences.h"
#include "ui/common/Fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QResource>
#include <QTranslator>

namespace GuiTest {

bool loadBrandResources()
{
    // The lambda runs on the first call only, so a failed registration is remembered and not tried
    // again.
    static const bool registered = [] {
        const ApplicationConfig& config = ApplicationConfig::instance();
        const QString file = config.resourcesFolder() + QDir::separator() + QStringLiteral("Zeph") +
                             QDir::separator() + QStringLiteral("applicationresources.rcc");
        const bool done = QResource::registerResource(file);
        loadApplicationFonts();
        return done;
    }();
    return registered;
}

} // namespace GuiTest

ScopedLanguage::ScopedLanguage(const QString& locale)
    : iTranslator(new QTranslator(QCoreApplication::instance())),
      iLoaded(iTranslator->load(ApplicationConfig::instance().translationFilePath(locale))),
      iPreviousLanguage(Preferences::instance().language())
{
    // When loading failed, the preferences and the default locale still change; loaded() tells the
    // test.
    if (iLoaded)
        QCoreApplication::installTranslator(iTranslator);
    Preferences::instance().setLanguage(locale);
    QLocale::setDefault(QLocale(locale));
}

// Must run before the application object goes, because that is the translator's parent and would
// delete it too. Nested scopes unwind in reverse order.
ScopedLanguage::~ScopedLanguage()
{
    QCoreApplication::removeTranslator(iTranslator);
    delete iTranslator;
    Preferences::instance().setLanguage(iPreviousLanguage);
    QLocale::setDefault(iPreviousLocale);
}
