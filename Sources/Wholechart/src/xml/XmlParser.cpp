/*
 * Writes the outcome lines for XmlParser's two Parse overloads, successes and failures alike at
 * information level and under one tag.
 */
#include "xml/XmlParser.h"

#include <Logger/Logger.h>

namespace xml {
namespace {
constexpr const char* kTag = "XmlParser::Parse";
}

void XmlParserBase::LogFileParsed(const std::string& path)
{
    Logger::LogInformation(kTag,
                           QString("%1 has been parsed successfully").arg(QString::fromStdString(path)));
}

void XmlParserBase::LogFileFailed(const std::string& path, const QString& error)
{
    const QString file = QString::fromStdString(path);
    // Null is what the catch-all handlers pass, having no text to give; an exception with an empty
    // text arrives as empty but not null and takes the other branch.
    if (error.isNull())
        Logger::LogInformation(kTag, QString("failed to parse file: %1, : unknown exception").arg(file));
    else
        Logger::LogInformation(kTag, QString("failed to parse file: %1, :%2").arg(file, error));
}

void XmlParserBase::LogDataParsed()
{
    Logger::LogInformation(kTag, "data has been parsed successfully");
}

void XmlParserBase::LogDataFailed(const QString& error)
{
    if (error.isNull())
        Logger::LogInformation(kTag, "failed to parse stream: unknown exception");
    else
        Logger::LogInformation(kTag, QString("failed to parse stream: %1").arg(error));
}

} // namespace xml
