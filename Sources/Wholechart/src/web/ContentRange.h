#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace web {

// The "Content-Range" header of an answer: "bytes 100-199/1000", "bytes 100-199/*" or, with 416,
// "bytes */1000".
struct ContentRange
{
    qint64 first = -1; // -1 for "*/total"
    qint64 last = -1;
    qint64 total = -1; // -1 when unknown ("/*")

    static std::optional<ContentRange> Parse(const QByteArray& header);
};

} // namespace web
