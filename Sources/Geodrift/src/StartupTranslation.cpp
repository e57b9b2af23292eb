#include "StartupTranslation.h"

#include "config/ApplicationConfig.h"

#include <Logger/Logger.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

bool installStartupTranslation(QTranslator& translator, const QString& language)
{
    // Qt's null defaults: a null suffix means ".qm"; an empty one would look for the bare name.
    if (!translator.load(ApplicationConfig::instance().translationFilePath(language)))
        return false;
    Logger::LogAllowed(QStringLiteral("main"), QStringLiteral("installing app translations"), true,
                       Logger::ELogDetail, 0);
    QCoreApplication::installTranslator(&translator);
    QLocale::setDefault(QLocale(language));
    return true;
}
