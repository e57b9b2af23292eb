#include "config/Preferences.h"

#include "config/ApplicationConfig.h"
#include "platform/FilePublisher.h"
#include "platform/RunAtStartupEntry.h"

#include <Logger/Logger.h>

#include <QCoreApplication>
#include <QDir>

// The JSON parser still includes boost/bind.hpp, which otherwise asks for this at every build.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <sstream>

namespace {

constexpr const char* kPreferencesTag = "Preferences::Preferences()";
constexpr const char* kSaveTag = "Preferences::Save()";
constexpr const char* kLanguageKey = "language";
constexpr const char* kRunAtStartupKey = "run at startup";

} // namespace

Preferences& Preferences::instance()
{
    static Preferences preferences(ApplicationConfig::instance().dataFolder() +
                                       QStringLiteral("/preferences.json"),
                                   QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
    return preferences;
}

Preferences::Preferences(const QString& filePath, const QString& executablePath)
    : iFilePath(filePath), iExecutablePath(executablePath)
{
    try {
        boost::property_tree::ptree tree;
        boost::property_tree::read_json(iFilePath.toStdString(), tree);
        iLanguage = QString::fromStdString(tree.get<std::string>(kLanguageKey));
        // A stored "false" leaves an existing log-on entry alone; "true" writes it again, so
        // that it names the executable that runs now.
        setRunAtStartup(tree.get<bool>(kRunAtStartupKey));
        Logger::LogInformation(kPreferencesTag, QStringLiteral("current language %1, run at startup: %2")
                                                    .arg(iLanguage)
                                                    .arg(iRunAtStartup ? 1 : 0));
    } catch (const boost::property_tree::ptree_error& error) {
        Logger::LogInformation(
            kPreferencesTag,
            QStringLiteral("failed to read: %1: %2").arg(iFilePath, QString::fromLocal8Bit(error.what())));
        setRunAtStartup(true);
    }
}

QString Preferences::language() const
{
    const QMutexLocker lock(&iMutex);
    return iLanguage;
}

bool Preferences::runAtStartup() const
{
    const QMutexLocker lock(&iMutex);
    return iRunAtStartup;
}

bool Preferences::setLanguage(const QString& language)
{
    const QMutexLocker lock(&iMutex);
    if (language == iLanguage)
        return false;
    Logger::LogInformation(kPreferencesTag,
                           QStringLiteral("changing language from: %1 to: %2").arg(iLanguage, language));
    iLanguage = language;
    return true;
}

bool Preferences::setRunAtStartup(bool runAtStartup)
{
    const QMutexLocker lock(&iMutex);
    if (runAtStartup == iRunAtStartup)
        return false;
    Logger::LogInformation(kPreferencesTag, QStringLiteral("changing run at startup from: %1 to: %2")
                                                .arg(iRunAtStartup ? 1 : 0)
                                                .arg(runAtStartup ? 1 : 0));
    iRunAtStartup = runAtStartup;
    updateRunAtStartupEntry(iRunAtStartup, iExecutablePath);
    return true;
}

bool Preferences::Save()
{
    boost::property_tree::ptree tree;
    {
        const QMutexLocker lock(&iMutex);
        tree.put(kLanguageKey, iLanguage.toStdString());
        tree.put(kRunAtStartupKey, std::string(iRunAtStartup ? "true" : "false"));
    }
    std::ostringstream json;
    boost::property_tree::write_json(json, tree, true);

    QString error;
    if (!FilePublisher::Publish(iFilePath, QByteArray::fromStdString(json.str()), &error)) {
        Logger::LogInformation(kSaveTag,
                               QStringLiteral("failed to save preferences to: %1: %2").arg(iFilePath, error));
        return false;
    }
    Logger::LogInformation(kSaveTag, QStringLiteral("saved preferences to: %1").arg(iFilePath));
    return true;
}
