#pragma once

#include "xml/XmlDocument.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <streambuf>
#include <string>

namespace xml {

// What every XmlParser shares: the stream buffer over received bytes and the log lines.
class XmlParserBase
{
public:
    // A read-only stream buffer over bytes owned by the caller.
    class StreamBuffer : public std::streambuf
    {
    public:
        StreamBuffer(const char* data, std::size_t size)
        {
            char* begin = const_cast<char*>(data); // never written: no put area, no putback
            setg(begin, begin, begin + size);
        }
    };

protected:
    static void LogFileParsed(const std::string& path);
    static void LogFileFailed(const std::string& path, const QString& error);
    static void LogDataParsed();
    static void LogDataFailed(const QString& error);
};

// Reads one kind of document into its record: Record::FromTree(tree) reads the tree and throws on
// a missing required path or a bad value. A reader never throws: every failure gives a null
// pointer and one log line under "XmlParser::Parse".
template <typename Record> class XmlParser : public XmlParserBase
{
public:
    // A document on disk (the stick's content metadata).
    std::shared_ptr<Record> Parse(const std::string& path) const
    {
        try {
            auto record = std::make_shared<Record>(Record::FromTree(XmlDocument::FromFile(path)));
            LogFileParsed(path);
            return record;
        } catch (const std::exception& error) {
            LogFileFailed(path, QString::fromUtf8(error.what()));
        } catch (...) {
            LogFileFailed(path, QString());
        }
        return nullptr;
    }

    // A document received from the service.
    std::shared_ptr<Record> Parse(const char* data, std::size_t size) const
    {
        try {
            auto record = std::make_shared<Record>(Record::FromTree(XmlDocument::FromBytes(data, size)));
            LogDataParsed();
            return record;
        } catch (const std::exception& error) {
            LogDataFailed(QString::fromUtf8(error.what()));
        } catch (...) {
            LogDataFailed(QString());
        }
        return nullptr;
    }
};

} // namespace xml
