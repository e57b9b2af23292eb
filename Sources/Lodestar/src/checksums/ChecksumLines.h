#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QMap>
#include <QString>

#include <functional>

namespace LodestarChecksums {

// The longest line the reader takes (without its line feed): a digest, two blanks, "./" and a path
// of the longest length a file system allows, with room to spare. A longer line reads as no entry.
constexpr qint64 kMaxLineLength = 8192;
// The largest checksum file the reader opens; a larger one is not read at all (a stick that lists
// more than a few hundred thousand files is no stick of a head unit).
constexpr qint64 kMaxChecksumFileSize = qint64(64) << 20;
// Lines read between two questions whether to stop: some tens of milliseconds of reading, where
// a listing of the largest size (about a million lines) takes seconds.
constexpr int kLinesPerStopQuestion = 4096;

// One line of CHECKSUMS.MD5: the digest, two blanks, "./", the relative path in UTF-8, a line feed.
QByteArray FormatLine(const QByteArray& aDigest, const QString& aRelativePath);

// Relative path -> digest, as the stick's verifier reads the file: each line trimmed and split at
// runs of white space; a line of exactly two parts gives (second part without line breaks and tabs
// and without a leading "./", first part); any other line, and a line longer than kMaxLineLength,
// gives the key "" with the line, which no file matches. For a repeated key the first line wins.
// False when the device could not be read to its end, or when aStop (asked every
// kLinesPerStopQuestion lines) answered true.
bool ReadChecksumMap(QIODevice& aFile, QMap<QString, QString>& aEntries,
                     const std::function<bool()>& aStop = std::function<bool()>());

} // namespace LodestarChecksums
