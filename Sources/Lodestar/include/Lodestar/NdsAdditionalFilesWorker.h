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

// Finishes the stick's file tree after every change of what it should carry to the head unit:
// trims the product catalogs through the engine when asked, writes ACTIONS.JSON for the chosen
// packages and CHECKSUMS.MD5 for the whole update folder, and answers with one signal.
//
// Lives on the library thread (the application moves it there). Requests are handled one at a
// time in arrival order: one that waits for its catalog trim holds back those behind it, so an
// older selection never overwrites a newer one, and the answers come in request order. Every
// request is answered, also without an engine (then nothing is trimmed). Files are written only
// onto the stick the request was made for: after a stick change or once the adapter shuts down,
// the request is answered with its own error and nothing is written.
class LODESTAR_API NdsAdditionalFilesWorker : public QObject
{
    Q_OBJECT

public:
    explicit NdsAdditionalFilesWorker(QSharedPointer<LodestarLibraryAdapter> aAdapter);
    ~NdsAdditionalFilesWorker() override;

signals:
    // aError is the request's error, or EErrorNoStorageSpace when writing a file failed;
    // aClearDownloadFlag is always true.
    void sendNdsFileTreeFinalized(const NChartfix::TError& aError, bool aClearDownloadFlag);

public slots:
    void onFinalizeNdsFileTreeRequest(NChartfix::TError aError,
                                      NChartfix::TInstalledPackageSelection aPackagesSelection,
                                      QString aDevicePath, bool aTrimCatalog);

private:
    struct Request;
    struct Queue;
    class TrimGate;

    // Handles waiting requests until one waits for its trim.
    void startNext();
    void onTrimCompleted(quint64 aRequestNumber);
    void finalize(const Request& aRequest);
    bool generateChecksum(const QString& aDevicePath, const std::function<bool()>& aStickChanging);

    QSharedPointer<LodestarLibraryAdapter> iAdapter;
    std::unique_ptr<Queue> iQueue;
    std::shared_ptr<TrimGate> iGate;
};
