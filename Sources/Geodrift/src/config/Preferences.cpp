/*
 * Holds the language and the start-at-log-on choice in memory, between a JSON file and the log-on
 * entry. The constructor calls read(), which checks size and nesting before parsing and passes the
 * stored switch through setRunAtStartup(), so loading and later changes update the entry by the
 * same path. The setters change memory and, for the switch, the entry; the file follows only when
 * Save() is called. Both values are read and changed under iMutex once the object is shared, and
 * Save() copies them under it before writing.
 */
#include "config/Preferences.h"

#include "config/ApplicationConfig.h"
#include "platform/FilePublisher.h"
#include "platform/RunAtStartupEntry.h"
#include "platform/SmallFile.h"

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
// Property tree paths split at dots, so a key with a dot would be looked up as nested objects;
// spaces are harmless.
constexpr const char* kLanguageKey = "language";
constexpr const char* kRunAtStartupKey = "run at startup";

// Bounds of what is read, far above what the program writes: the file, the nesting of arrays and
// objects (the JSON reader recurses once per level, on the start-up thread's stack) and the
// language, a locale name.
constexpr qint64 kMaxFileBytes = 64 * 1024;
constexpr int kMaxNesting = 32;
constexpr int kMaxLanguageCharacters = 64;

// Whether arrays and objects nest deeper than limit, counting brackets outside strings only. The
// JSON reader finds every other fault.
bool nestsDeeperThan(const QByteArray& json, int limit)
{
    // Counts the brackets open at this point. With limit 2, "[[1]]" reaches 2 and passes, while
    // "[[[" reaches 3 and is refused at the third bracket.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and an escaped backslash does not escape the quote behind it.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

Preferences& Preferences::instance()
{
    // Built by the first call, which needs the application object to exist already, because
    // applicationFilePath() depends on it.
    static Preferences preferences(ApplicationConfig::instance().dataFolder() +
                                       QStringLiteral("/preferences.json"),
                                   QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
    return preferences;
}

Preferences::Preferences(const QString& filePath, const QString& executablePath)
    : iFilePath(filePath), iExecutablePath(executablePath)
{
    QString error;
    if (!read(error)) {
        Logger::LogInformation(kPreferencesTag,
                               QStringLiteral("failed to read: %1: %2").arg(iFilePath, error));
        // A missing or malformed value makes read() fail before it reaches the switch, so
        // iRunAtStartup is still false here; true therefore counts as a change and the log-on
        // entry is written.
        setRunAtStartup(true);
    }
}

// Takes no lock: only the constructor calls it, before another thread can have the object, and
// setRunAtStartup() locks the plain mutex itself, so holding it here would deadlock.
bool Preferences::read(QString& error)
{
    QByteArray json;
    if (!readSmallRegularFile(iFilePath, kMaxFileBytes, json, error))
        return false;
    // Must come before the parse: a stack overflow in the recursive reader could not be caught as
    // an exception below.
    if (nestsDeeperThan(json, kMaxNesting)) {
        error = iFilePath + QStringLiteral(": nested deeper than %1 levels").arg(kMaxNesting);
        return false;
    }
    const std::string fileName = iFilePath.toStdString();
    try {
        boost::property_tree::ptree tree;
        std::istringstream stream(json.toStdString());
        try {
            boost::property_tree::read_json(stream, tree);
        } catch (const boost::property_tree::json_parser_error& failure) {
            // Named after the file, as when the reader opens the file itself.
            throw boost::property_tree::json_parser_error(failure.message(), fileName, failure.line());
        }
        // get() throws when the key is absent or the value does not convert, and the outer catch
        // turns that into a failed read.
        const QString language = QString::fromStdString(tree.get<std::string>(kLanguageKey));
        // Counts code points, not UTF-16 units, so a surrogate pair counts once. Exactly 64 pass;
        // 65 leave iLanguage as it was.
        if (language.toUcs4().size() > kMaxLanguageCharacters) {
            error = iFilePath +
                    QStringLiteral(": language longer than %1 characters").arg(kMaxLanguageCharacters);
            return false;
        }
        iLanguage = language;
        // A stored "false" leaves an existing log-on entry alone; "true" writes it again, so
        // that it names the executable that runs now.
        setRunAtStartup(tree.get<bool>(kRunAtStartupKey));
    } catch (const std::exception& failure) {
        error = QString::fromLocal8Bit(failure.what());
        return false;
    }
    Logger::LogInformation(
        kPreferencesTag,
        QStringLiteral("current language %1, run at startup: %2").arg(iLanguage).arg(iRunAtStartup ? 1 : 0));
    return true;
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
    // An unchanged value does not touch the log-on entry, so a second call with true does not
    // write it again.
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
        // The lock covers only the copy into the tree, so getters on other threads do not wait for
        // the disk.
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
