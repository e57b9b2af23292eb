#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QMap>
#include <QString>

namespace LodestarChecksums {

// One line of CHECKSUMS.MD5: the digest, two blanks, "./", the relative path in UTF-8, a line feed.
QByteArray FormatLine(const QByteArray& aDigest, const QString& aRelativePath);

// Relative path -> digest, as the stick's verifier reads the file: each line trimmed and split at
// runs of white space; a line of exactly two parts gives (second part without line breaks, tabs
// and "./", first part); any other line gives the key "" with the whole line, which no file
// matches. For a repeated key the first line wins.
QMap<QString, QString> ReadChecksumMap(QIODevice& aFile);

} // namespace LodestarChecksums
