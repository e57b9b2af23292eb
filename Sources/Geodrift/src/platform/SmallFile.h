#pragma once

#include <QByteArray>
#include <QString>

// Reads a small file of the program's own (the preferences) whole, whatever lies at its name:
// only a regular file, or a link to one, of at most cap bytes is read; a folder, a FIFO, a device
// or a larger file is refused at once, without blocking. True with content set; otherwise false
// with error saying why ("<path>: <reason>").
//
// Implemented per system (platform/<os>/); the preferences read their file with it. Any thread.
bool readSmallRegularFile(const QString& path, qint64 cap, QByteArray& content, QString& error);
