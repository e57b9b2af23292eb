#include "checksums/ChecksumLines.h"

#include <QRegExp>
#include <QStringList>

namespace LodestarChecksums {

QByteArray FormatLine(const QByteArray& aDigest, const QString& aRelativePath)
{
    return aDigest + "  ./" + aRelativePath.toUtf8() + '\n';
}

QMap<QString, QString> ReadChecksumMap(QIODevice& aFile)
{
    const QRegExp kWhiteSpace("\\s+");
    const QRegExp kLineBreaksAndTabs("[\n\t\r]");
    QMap<QString, QString> entries;
    while (!aFile.atEnd()) {
        const QString line = QString::fromUtf8(aFile.readLine().trimmed());
        const QStringList parts = line.split(kWhiteSpace);
        QString key;
        QString value = line;
        if (parts.size() == 2) {
            key = parts[1];
            key.remove(kLineBreaksAndTabs).remove(QStringLiteral("./"));
            value = parts[0];
        }
        if (!entries.contains(key))
            entries.insert(key, value);
    }
    return entries;
}

} // namespace LodestarChecksums
