#pragma once

#include "config/DiscoveryConfig.h"

#include <Scoutline/DiscoveryNotifier.h>

#include <QObject>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>

namespace ScoutlineImpl {

// Owns the discovery thread on which every polling worker of the process runs. One per
// application object: made on the first start of a discovery, lives on the thread that made it
// (the client's, which must run an event loop), and is destroyed with the application object,
// after every worker has stopped and the discovery thread has been joined. When the application's
// event loop ends, every discovery stops. All members are touched on the framework's own thread;
// activeWorkers is atomic because tests read it from elsewhere.
class Framework : public QObject
{
    Q_OBJECT

public:
    // The framework of the running application, made on first use; null without a
    // QCoreApplication.
    static Framework* instance();
    // The framework if one has been made; never makes one.
    static Framework* existing();

    ~Framework() override;

    std::unique_ptr<Scoutline::DiscoveryNotifier> startDiscovery(std::unique_ptr<DiscoveryConfig> config,
                                                                 std::uint16_t intervalMs);

    // Stops every worker through the discovery thread's event queue and joins the thread. Takes
    // as long as the poll or callback under way; called on the framework's thread it also
    // deletes the stopped workers at once.
    void stopAll();

    int activeWorkers() const { return iActiveWorkers.load(); }
    bool isDiscoveryRunning() const { return iThread.isRunning(); }

signals:
    void requestedToStop();
    // Ends the discovery thread's event loop from inside, after the requests queued before it.
    void requestedToEndThread();

public slots:
    void onServiceStopped();

private:
    Framework();
    static void destroyInstance();
    void joinThread();

    std::atomic<int> iActiveWorkers{0};
    QThread iThread;
    // Lives on the discovery thread, so that requestedToEndThread is handled there.
    QObject iThreadContext;
};

} // namespace ScoutlineImpl
