/*
 * Creates a folder path and judges success by what exists afterwards, not by mkpath's answer.
 */
#include "config/DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

bool createDataFolder(const std::string& folderPath)
{
    const QString folder = QString::fromStdString(folderPath);
    QDir().mkpath(folder);
    return QFileInfo(folder).isDir();
}
