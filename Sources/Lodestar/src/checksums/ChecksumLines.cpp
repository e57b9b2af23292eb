#include "checksums/ChecksumLines.h"

#include <QRegExp>
#include <QStringList>

namespace LodestarChecksums {

namespace {

// Reads past the rest of a line that is too long to be taken; false when the device fails.
bool SkipRestOfLine(QIODevice& aFile)
{
    while (!aFile.atEnd()) {
        const QByteArray piece = aFile.readLine(kMaxLineLength);
        if (piece.isEmpty())
            return false;
        if (piece.endsWith('\n'))
            return true;
    }
    return true;
}

} // namespace

QByteArray FormatLine(const QByteArray& aDigest, const QString& aRelativePath)
{
    return aDigest + "  ./" + aRelativePath.toUtf8() + '\n';
}

bool ReadChecksumMap(QIODevice& aFile, QMap<QString, QString>& aEntries, const std::function<bool()>& aStop)
{
    const QRegExp kWhiteSpace("\\s+");
    const QRegExp kLineBreaksAndTabs("[\n\t\r]");
    const QString kDotSlash = QStringLiteral("./");
    for (int lines = 1; !aFile.atEnd(); ++lines) {
        if (lines % kLinesPerStopQuestion == 0 && aStop && aStop())
            return false;
        // At most one byte more than a line may hold, its line feed aside: enough to tell.
        const QByteArray raw = aFile.readLine(kMaxLineLength + 2);
        if (raw.isEmpty())
            return false;
        const bool ended = raw.endsWith('\n');
        if ((!ended && !aFile.atEnd()) || raw.size() - (ended ? 1 : 0) > kMaxLineLength) {
            if (!ended && !SkipRestOfLine(aFile))
                return false;
            if (!aEntries.contains(QString()))
                aEntries.insert(QString(), QStringLiteral("<line longer than %1 bytes>").arg(kMaxLineLength));
            continue;
        }
        const QString line = QString::fromUtf8(raw.trimmed());
        const QStringList parts = line.split(kWhiteSpace);
        QString key;
        QString value = line;
        if (parts.size() == 2) {
            key = parts[1];
            key.remove(kLineBreaksAndTabs);
            // Only the prefix: "v1./x" names the folder "v1.", not "v1".
            if (key.startsWith(kDotSlash))
                key.remove(0, kDotSlash.size());
            value = parts[0];
        }
        if (!aEntries.contains(key))
            aEntries.insert(key, value);
    }
    return true;
}

} // namespace LodestarChecksums
