#pragma once

#include <Lodestar/LodestarExport.h>
#include <Lodestar/LodestarMetaTypes.h>

#include <Chartfix/TError.h>
#include <Chartfix/TInstalledPackage.h>

#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <functional>
#include <memory>

class LodestarLibraryAdapter;
class QTimer;

// Finishes the stick's file tree after every change of what it should carry to the head unit:
// trims the product catalogs through the engine when asked, writes ACTIONS.JSON for the chosen
// packages and CHECKSUMS.MD5 for the whole update folder, and answers with one signal.
//
// Lives on the library thread (the application moves it there). Requests are handled one at a
// time in arrival order: one that waits for its catalog trim holds back those behind it, so an
// older selection never overwrites a newer one, and the answers come in request order. Files are
// written only while no engine job can write onto the stick (a request waits, asking again every
// kJobTimerInterval, until a running fetch has ended), so CHECKSUMS.MD5 never lists a file that is
// still changing.
//
// A request names the stick it was made for (LodestarLibraryAdapter::CurrentStick where it was
// made): one that reaches its turn after that stick was let go or replaced is neither trimmed nor
// written, also when another stick is mounted at the same path meanwhile.
//
// Every request is answered. One that could not be carried out because its stick's module was
// replaced or let go, the adapter shut down or no engine was set up, is answered with
// EErrorJobCancelled and aClearDownloadFlag false: nothing was written, and the caller may ask
// again for the stick that is current now. Every other answer has aClearDownloadFlag true.
class LODESTAR_API NdsAdditionalFilesWorker : public QObject
{
    Q_OBJECT

public:
    explicit NdsAdditionalFilesWorker(QSharedPointer<LodestarLibraryAdapter> aAdapter);
    ~NdsAdditionalFilesWorker() override;

signals:
    // aError is the request's error, or EErrorNoStorageSpace when writing a file failed, with
    // aClearDownloadFlag true; EErrorJobCancelled with aClearDownloadFlag false when the request
    // was not carried out (see above).
    void sendNdsFileTreeFinalized(const NChartfix::TError& aError, bool aClearDownloadFlag);

public slots:
    // aStick: the adapter's CurrentStick when the request was made.
    void onFinalizeNdsFileTreeRequest(NChartfix::TError aError,
                                      NChartfix::TInstalledPackageSelection aPackagesSelection,
                                      QString aDevicePath, bool aTrimCatalog, quint64 aStick);

private:
    struct Request;
    struct Queue;
    class TrimGate;

    // Handles waiting requests until one waits for its trim or for the engine.
    void startNext();
    void onTrimCompleted(quint64 aRequestNumber);
    // False when the engine may still write onto the stick: the request was not handled.
    bool finalize(const Request& aRequest);
    // The request's stick was let go or replaced: answered without writing.
    void answerNotCarriedOut();
    // Puts the request back in front and asks again later.
    void waitForEngine(Request aRequest);
    bool generateChecksum(const QString& aDevicePath, const std::function<bool()>& aStickChanging);

    QSharedPointer<LodestarLibraryAdapter> iAdapter;
    std::unique_ptr<Queue> iQueue;
    QTimer* iRetry;
    std::shared_ptr<TrimGate> iGate;
};
