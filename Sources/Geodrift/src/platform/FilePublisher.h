#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file whole, the Qt face of the one publisher below every library (Platform's
// PublishFile): the content goes into a temporary file beside the target, every write, the flush
// and the sync are checked, and only then is the temporary renamed over the target and its folder
// synced. Whatever fails (a missing folder, a full disk, a file size limit), the old file stays as
// it was and no temporary is left behind; one that a killed write left is removed by the next.
// Every file of the program that must never be seen half written (the preferences, the autostart
// entry) is written here. Any thread; writers of one file take turns.
class FilePublisher
{
public:
    // True when path now holds exactly content; otherwise error (when given) says which step failed
    // and why.
    static bool Publish(const QString& path, const QByteArray& content, QString* error = nullptr);
};
