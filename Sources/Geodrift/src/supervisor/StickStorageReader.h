#pragma once

#include "supervisor/StickStorage.h"

#include <QObject>
#include <QString>

#include <memory>

// Reads the size and free space of a stick's volume on a thread of its own, so that the GUI thread
// never waits for the disk (a pulled or hanging stick). One read of a volume runs at a time: a
// request while it runs asks for one more read when it has answered, so that frequent requests
// (a refresh every few megabytes of a download) neither starve the answers nor pile up threads.
// Only answers for the latest volume asked for are delivered; a read that never ends holds only
// its own thread.
//
// Threads: lives on the GUI thread; Read is called there and Storage is emitted there. The reads
// run on short-lived detached threads and hand their answer back through iReply, which the
// destructor closes.
class StickStorageReader : public QObject
{
    Q_OBJECT

public:
    explicit StickStorageReader(QObject* parent = nullptr);
    ~StickStorageReader() override;

    // Reads the volume below aStickPath; an empty path answers at once with an empty value.
    void Read(const QString& aStickPath);

    // The volume as QStorageInfo reads it now (any thread; may wait for the disk).
    static StickStorage ReadNow(const QString& aStickPath);

signals:
    void Storage(StickStorage aStorage);

private:
    class Reply;

    void start(const QString& aStickPath);
    void deliver(quint64 aRequest, const StickStorage& aStorage);

    std::shared_ptr<Reply> iReply;
    quint64 iLastRequest = 0;
    // The volume of the latest request; whether its read runs and whether another was asked for
    // meanwhile.
    QString iStickPath;
    bool iReading = false;
    bool iReadAgain = false;
};
