#pragma once

#include "manager/Manager.h"

#include "TimeScale.h"

#include <Wholechart/Wholechart.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace WholechartTests {

// A full-map manager on a thread of its own, as the application runs it, and a record of its
// signals in the test's thread. The application's answer to SendReportMapSpace is given at once
// (mapSpace) unless answerMapSpace is false.
class ManagerRun : public QObject
{
public:
    // Generous: a busy machine has taken over ten seconds for a pause (times GEODRIFT_TEST_TIME_SCALE).
    static constexpr int kWaitMs = 60000;

    ManagerRun(const NWholechart::Settings& settings, const NWholechart::ManagerOptions& options,
               const QString& locale = "en_GB")
        : manager(std::make_shared<NWholechart::Manager>(settings, locale, options))
    {
        using NWholechart::IManager;
        IManager* m = manager.get();
        connect(m, &IManager::CheckComplete, this, [this](IManager::Result r) { checks.push_back(r); });
        connect(
            m, &IManager::DownloadComplete, m,
            [this] {
                if (iQuitWhenTheDownloadEnds)
                    QThread::currentThread()->quit();
            },
            Qt::DirectConnection);
        connect(m, &IManager::DownloadComplete, this, [this](const QString& id, IManager::Result r) {
            downloads.push_back(r);
            events.push_back("complete " + id.toStdString());
        });
        connect(m, &IManager::DownloadProgress, this, [this](const QString&, qint64 received, qint64 total) {
            ++progressReports;
            lastReceived = received;
            lastTotal = total;
        });
        connect(m, &IManager::DownloadPaused, this, [this](const QString& id) {
            ++pauses;
            events.push_back("paused " + id.toStdString());
        });
        connect(m, &IManager::DownloadCanceled, this, [this] { events.push_back("canceled"); });
        connect(m, &IManager::SendReportMapSpace, this, [this] {
            events.push_back("report map space");
            if (answerMapSpace)
                manager->OnSendReportMapSpace(mapSpace);
        });
        connect(m, &IManager::SendCleanPendingChartfixes, this, [this] {
            events.push_back("clean pending updates");
            cleanAtProgress = progressReports;
        });
        connect(m, &IManager::UpdateInstallationPackagePrefixComplete, this, [this] { ++prefixes; });
        connect(m, &IManager::OnUpdateCheckComplete, this, [this] { ++updateChecks; });
        // The thread's last act takes the hand-over lock, so that a race detector sees it end
        // before end() goes on (QThread::wait's own hand-over is invisible to it).
        connect(
            &iThread, &QThread::finished, this, [this] { std::lock_guard<std::mutex> handOver(iHandOver); },
            Qt::DirectConnection);
        manager->moveToThread(&iThread);
        iThread.start();
    }

    // How the application may let the manager go at its end.
    enum class Ending
    {
        StopThenQuit,      // OnStop has run before the manager's thread ends
        StopAndQuitAtOnce, // OnStop is posted, and the thread ends before it runs
        QuitWithoutStop,   // the thread ends; the destructor ends what still runs
        // The thread ends right after the manager has reported the end of its download, with no
        // event after it: the manager goes while the download's remains are still being ended.
        QuitWhenTheDownloadEnds,
    };

    // Arms QuitWhenTheDownloadEnds; call before the download is asked to end.
    void quitWhenTheDownloadEnds() { iQuitWhenTheDownloadEnds = true; }

    // The manager's thread stops, then the last reference goes (in this thread).
    void end(Ending ending)
    {
        if (!manager)
            return;
        if (ending == Ending::StopThenQuit || ending == Ending::StopAndQuitAtOnce)
            manager->OnStop();
        if (ending == Ending::StopThenQuit)
            sync();
        if (ending != Ending::QuitWhenTheDownloadEnds)
            iThread.quit();
        iThread.wait();
        {
            std::lock_guard<std::mutex> handOver(iHandOver);
        }
        manager.reset();
    }

    ~ManagerRun() override { end(Ending::StopThenQuit); }

    bool waitFor(const std::function<bool()>& condition, int ms = kWaitMs)
    {
        return QTest::qWaitFor(condition, TestSupport::scaledMs(ms));
    }

    // Prefix, then check; true when the check has ended.
    bool check(const QString& stickRoot)
    {
        const std::size_t before = checks.size();
        const int prefixesBefore = prefixes;
        manager->OnUpdateInstallationPackagePrefix(stickRoot);
        if (!waitFor([&] { return prefixes > prefixesBefore; }))
            return false;
        manager->OnStartCheck();
        return waitFor([&] { return checks.size() > before; });
    }

    bool download(const QString& mapId)
    {
        const std::size_t before = downloads.size();
        manager->OnStartDownload(mapId);
        return waitFor([&] { return downloads.size() > before; });
    }

    // Waits until the manager's thread has run everything posted to it so far. The standard mutex
    // makes that order visible to ThreadSanitizer (Qt's own hand-over is not).
    void sync()
    {
        QMetaObject::invokeMethod(
            manager.get(), [this] { std::lock_guard<std::mutex> handOver(iHandOver); },
            Qt::BlockingQueuedConnection);
        std::lock_guard<std::mutex> handOver(iHandOver);
        QCoreApplication::processEvents();
    }

    NWholechart::MapInfo map(const QString& id) const { return NWholechart::MapInfoById(id, manager); }

    std::shared_ptr<NWholechart::IManager> manager;
    std::vector<NWholechart::IManager::Result> checks;
    std::vector<NWholechart::IManager::Result> downloads;
    std::vector<std::string> events;
    int progressReports = 0;
    int cleanAtProgress = -1;
    qint64 lastReceived = -1;
    qint64 lastTotal = -1;
    int pauses = 0;
    int prefixes = 0;
    int updateChecks = 0;
    bool answerMapSpace = true;
    qint64 mapSpace = 0;

private:
    QThread iThread;
    std::mutex iHandOver;
    std::atomic<bool> iQuitWhenTheDownloadEnds{false};
};

} // namespace WholechartTests
