#pragma once

#include "support/SignalLog.h"
#include "support/StickFolder.h"

#include <Lodestar/LodestarLibraryAdapter.h>
#include <Lodestar/NdsAdditionalFilesWorker.h>
#include <Lodestar/NdsMapsManager.h>

#include <Chartfix/CKeyProvider.h>

#include "GeneralJsonBuilder.h"
#include "GeneratedStick.h"
#include "ServedMirror.h"
#include "TestKeys.h"

#include <QThread>

#include <filesystem>
#include <memory>
#include <string>

namespace LodestarTest {

// One product with regions 1 and 2 installed at version 1 and its signed mirror (versions 0 to 2:
// an update to 2 and the removals from 1 and 2), shared by the tests of one process.
inline const TestSupport::GeneratedStick& SharedNdsSet()
{
    static const TestSupport::GeneratedStick generated(1, 2, 2);
    return generated;
}

// Lays out a stick as the head unit leaves it: S/VeltorNDSUpdate/meta_data with GENERAL.JSON, the
// NDS metadata databases (the generated device) and a content metadata file.
inline void
WriteHeadUnitFiles(const std::string& aStickRoot,
                   const TestSupport::GeneralJsonBuilder& aGeneral = TestSupport::GeneralJsonBuilder())
{
    const std::string metaData = aStickRoot + "/VeltorNDSUpdate/meta_data";
    std::filesystem::create_directories(metaData);
    aGeneral.write(metaData + "/GENERAL.JSON");
    std::filesystem::copy(SharedNdsSet().deviceDir(), metaData + "/nds_meta_data",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    TestSupport::writeFile(metaData + "/ZEPH_0001.xml", "<content/>");
}

// The application's engine side for one stick: the adapter and the finaliser on a library thread,
// the maps manager on this (the GUI) thread, the engine fetching from the update service, served
// locally from the generated mirror. The engine checks signatures with the test keys.
class EngineWorld
{
public:
    EngineWorld()
    {
        CKeyProvider::SetPublicKey(TestSupport::TestKeys::shared().publicKeyBase64());
        WriteHeadUnitFiles(stick.root());
        adapter->SetNdsMapsManager(manager);
        worker = new NdsAdditionalFilesWorker(adapter);
        log.Listen(*worker);
    }

    ~EngineWorld()
    {
        adapter->StopChartfixRunner();
        // The finaliser is deleted on its own thread, as that thread ends.
        if (worker && worker->thread() == QThread::currentThread())
            delete worker;
        else if (worker)
            worker->deleteLater();
        library.quit();
        library.wait();
        CKeyProvider::SetPublicKey(std::string());
    }

    // As the application starts the engine for a checked stick.
    void Start()
    {
        adapter->CreateChartfixModule(stick.rootQ(), SourceUri(), QString(), *adapter);
        adapter->moveToThread(&library);
        worker->moveToThread(&library);
        library.start();
        adapter->StartChartfixRunner();
    }

    QString SourceUri() const { return QString::fromStdString(mirror.sourceUri()); }

    // The installed products and the catalog, as after a stick arrived.
    bool LoadCatalog()
    {
        log.Clear();
        adapter->GetInstalledProductsRegions();
        return log.WaitFor("ActionsCheckSums(0,1)");
    }

    NdsMapsManager::PackagePtr PackageOfRegion(int aRegion) const
    {
        for (const auto& package : manager->GetDownloadedPackagesWithState()) {
            if (package->getRegionId() == aRegion)
                return package;
        }
        return {};
    }

    // What the application hands to the finaliser: the region packages that carry an action.
    NChartfix::TInstalledPackageSelection Selection() const
    {
        NChartfix::TInstalledPackageSelection selection;
        for (const auto& package : manager->GetDownloadedPackagesWithState()) {
            const UpdateAction action = package->getUpdateAction();
            if (!package->isAllRegions() && (action.operation != 0 || action.type != 0))
                selection.push_back(package->getInstalledPackage());
        }
        return selection;
    }

    // As the application's finalizeNdsFileTree signal reaches the finaliser: queued, for the stick
    // the adapter drives now.
    void Finalize(NChartfix::TError aError, const NChartfix::TInstalledPackageSelection& aSelection,
                  bool aTrim)
    {
        FinalizeFor(adapter->CurrentStick(), aError, aSelection, aTrim);
    }

    void FinalizeFor(quint64 aStick, NChartfix::TError aError,
                     const NChartfix::TInstalledPackageSelection& aSelection, bool aTrim)
    {
        QMetaObject::invokeMethod(worker, "onFinalizeNdsFileTreeRequest", Qt::QueuedConnection,
                                  Q_ARG(NChartfix::TError, aError),
                                  Q_ARG(NChartfix::TInstalledPackageSelection, aSelection),
                                  Q_ARG(QString, stick.rootQ()), Q_ARG(bool, aTrim), Q_ARG(quint64, aStick));
    }

    // Shared, so that a test can look at the stick after the world is gone.
    std::shared_ptr<StickFolder> stickHolder = std::make_shared<StickFolder>();
    StickFolder& stick = *stickHolder;
    TestSupport::ServedMirror mirror{SharedNdsSet().mirrorDir()};
    QThread library;
    QSharedPointer<LodestarLibraryAdapter> adapter = QSharedPointer<LodestarLibraryAdapter>::create();
    QSharedPointer<NdsMapsManager> manager = QSharedPointer<NdsMapsManager>::create(adapter);
    SignalLog log{*manager};
    NdsAdditionalFilesWorker* worker = nullptr;
};

} // namespace LodestarTest
