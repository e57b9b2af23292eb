#pragma once

#include <QByteArray>
#include <QString>

// Reads a small file of the program's own (the preferences) whole, whatever lies at its name:
// only a regular file, or a link to one, of at most cap bytes is read; a folder, a FIFO, a device
// or a larger file is refused at once, without blocking. True with content set; otherwise false
// with error saying why ("<path>: <reason>").
//
// Declared here for the configuration; the platform layer implements it (platform/<os>/). Any
// thread.
bool readSmallRegularFile(const QString& path, qint64 cap, QByteArray& content, QString& error);
