#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Draws every picture of the brand's resource file into a folder and lists them in a Qt resource
// collection (images.qrc) under their resource names. A build tool: runs once per build.
class ResourceImages
{
public:
    // outputFolder receives the pictures and images.qrc; fontFile is the face of the logo text.
    ResourceImages(const QString& outputFolder, const QString& fontFile);

    // Draws and writes everything; false (with a message on stderr) when a file cannot be written.
    bool PaintAll();

private:
    // Writes image as the resource name (":/Folder/name.png" without ":/"), in the format of
    // its suffix, and records it for the collection.
    bool save(const QString& resourceName, const QImage& image);
    bool writeCollection();

    QString iOutputFolder;
    QString iLogoFamily;
    QStringList iResourceNames;
    bool iOk = true;
};
