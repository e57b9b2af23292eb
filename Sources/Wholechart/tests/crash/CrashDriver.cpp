// Checks a stick against the full-map service and downloads the map it offers, in one process, so
// that a crash test can kill it at any point:
//
//   wholechart_crash_driver <stick root> <service URL> <API key>
//
// Exit status: 0 the map is downloaded, 1 the download failed, 2 the check failed, 3 no map offered,
// 4 bad arguments.
#include "ManagerRun.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: wholechart_crash_driver <stick root> <service URL> <API key>\n";
        return 4;
    }
    const QString url = QString::fromLocal8Bit(argv[2]);
    const QString key = QString::fromLocal8Bit(argv[3]);
    const NWholechart::Settings settings{"VeltorNDSUpdate/meta_data", "VeltorNDSFull", url, key, url, key};
    NWholechart::ManagerOptions options;
    options.serviceTimeoutSeconds = 5;
    options.volumeSpace = [](const QString&) {
        return NWholechart::VolumeSpace{qint64(1) << 40, qint64(1) << 40};
    };

    WholechartTests::ManagerRun run(settings, options);
    if (!run.check(QString::fromLocal8Bit(argv[1])) ||
        run.checks.back() != NWholechart::IManager::ResultSuccess)
        return 2;
    const NWholechart::MapInfoMap maps = run.manager->GetMaps();
    if (maps.isEmpty())
        return 3;
    if (!run.download(maps.firstKey()))
        return 1;
    return run.downloads.back() == NWholechart::IManager::ResultSuccess ? 0 : 1;
}
