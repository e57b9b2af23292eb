/*
 * Hands a Qt path and bytes to Platform::PublishFile and turns a thrown Platform::Error into false
 * plus an optional message.
 */
#include "platform/FilePublisher.h"

#include <Platform/Error.h>
#include <Platform/FilePublisher.h>

#include <QFile>

#include <string_view>

bool FilePublisher::Publish(const QString& path, const QByteArray& content, QString* error)
{
    try {
        // The view carries an explicit size, so content with zero bytes inside is written whole.
        Platform::PublishFile(
            QFile::encodeName(path).toStdString(),
            std::string_view(content.constData(), static_cast<std::size_t>(content.size())));
        return true;
    } catch (const Platform::Error& failure) {
        if (error)
            *error = QString::fromLocal8Bit(failure.what());
        return false;
    }
}
