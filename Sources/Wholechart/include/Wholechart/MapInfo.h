#pragma once

#include <Wholechart/WholechartExport.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QtGlobal>

namespace NWholechart {

// One full map of the map table: what the service offers for the installed map and how far its
// download has come. A plain value; copies are independent.
class WHOLECHART_API MapInfo
{
public:
    enum State : qint32
    {
        MapInvalid = 0,   // no such map
        MapAvailable = 1, // offered, not downloaded
        MapDownloading = 2,
        MapPaused = 3,      // paused by the user
        MapDownloaded = 4,  // received, verified, unpacked, metadata file written
        MapInterrupted = 5, // stopped by the download itself, or failed
    };

    // Every text empty, size 0, not mandatory.
    explicit MapInfo(State state = MapInvalid, qint64 progress = 0);
    MapInfo(const MapInfo& other);
    MapInfo& operator=(const MapInfo& other);
    ~MapInfo();

    // A map of the table: it has an id and a state other than MapInvalid.
    bool Valid() const;

    QString packageId; // the key of the map table and the map id of every signal and slot
    QString region;
    QString baselineId;
    QString name; // in the user's language; the package id when no name could be had
    QString version;
    QByteArray checksum; // expected MD5 of the archive, lower-case hexadecimal
    QString url;         // of the archive
    qint64 sizeInBytes = 0;
    State state = MapInvalid;
    qint64 progress = 0;    // bytes received
    bool mandatory = false; // its baseline differs from the installed map's
    QString releaseCycle;   // "yyyy.MM"
};

// The map table: map id to map, ordered by id.
using MapInfoMap = QMap<QString, MapInfo>;

} // namespace NWholechart
