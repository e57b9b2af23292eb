#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file whole: the content goes into a temporary file beside the target, every write,
// the flush and the file's error state are checked, and only then is the temporary renamed over
// the target. Whatever fails (a missing folder, a full disk, a file size limit), the old file
// stays as it was and no temporary is left behind. Every file of the program that must never be
// seen half written (the preferences, the autostart entry) is written here. Any thread.
class FilePublisher
{
public:
    // True when path now holds exactly content; otherwise error (when given) says why.
    static bool Publish(const QString& path, const QByteArray& content, QString* error = nullptr);
};
