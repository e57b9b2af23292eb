#include "supervisor/ScreenSupervisor.h"

#include "config/Preferences.h"

ScreenSupervisor::ScreenSupervisor(QObject* parent) : StewardManager(parent) {}

ScreenSupervisor::~ScreenSupervisor() = default;

bool ScreenSupervisor::IsRightToLeftLanguage(const QString& aLocale)
{
    const QString locale = (aLocale.isEmpty() ? Preferences::instance().language() : aLocale).toLower();
    return locale == QLatin1String("he_il") || locale == QLatin1String("ar_sa");
}
