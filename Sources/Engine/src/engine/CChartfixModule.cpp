/*
 * Gives the host one handle to the engine, its interfaces and the scheduler. The real state sits
 * in a shared core, so copies of a module act on the same engine. CreateEngine has to run before
 * the engine getters return anything but null, and Run then drives the engine's jobs. The core
 * ends with its last module copy and takes the engine down with it.
 */
#include <Chartfix/CChartfixModule.h>

#include <Chartfix/CChartfixConfigurationProvider.h>
#include <Chartfix/CChartfixEngine.h>
#include <Chartfix/CChartfixEngineFactory.h>
#include <Chartfix/ChartfixLog.h>

#include <boost/make_shared.hpp>

namespace NChartfix {

// What the copies of a module share. It is the engine's activity observer, so it lives as long as
// the module's engine.
class CChartfixModule::CCore : public IEngineActivityObserver
{
public:
    CCore(boost::shared_ptr<IChartfixEngineFactory> aFactory,
          boost::shared_ptr<CChartfixConfigurationProvider> aConfigurationProvider,
          IChartfixObserver& aObserver)
        : iFactory(std::move(aFactory)), iConfigurationProvider(std::move(aConfigurationProvider)),
          iScheduler(boost::make_shared<NChartfixScheduler::CChartfixScheduler>(aObserver))
    {}
    // Not copyable, because the engine is given a reference to this very object as its activity
    // observer.
    CCore(const CCore&) = delete;
    CCore& operator=(const CCore&) = delete;

    // The engine goes before the provider and the factory, since its destructor still runs pending
    // jobs and it was created from that provider's configuration.
    ~CCore() override
    {
        if (iConfigurationProvider)
            iConfigurationProvider->Finalise();
        DestroyEngine();
        iScheduler.reset();
        iConfigurationProvider.reset();
        iFactory.reset();
    }

    // Does nothing, so a newly queued job waits until the host next calls Run().
    void OnWakeUp() override {}

    // The scheduler lets go of its requests and the engine first, so this reference is the last.
    void DestroyEngine()
    {
        iScheduler->Shutdown();
        iEngine.reset();
    }

    boost::shared_ptr<IChartfixEngineFactory> iFactory;
    boost::shared_ptr<CChartfixConfigurationProvider> iConfigurationProvider;
    boost::shared_ptr<NChartfixScheduler::CChartfixScheduler> iScheduler;
    // Empty until CreateEngine() succeeds.
    boost::shared_ptr<CChartfixEngine> iEngine;
};

CChartfixModule::CChartfixModule(boost::shared_ptr<IChartfixEngineFactory> aFactory,
                                 boost::shared_ptr<CChartfixConfigurationProvider> aConfigurationProvider,
                                 IChartfixObserver& aObserver)
    : iCore(boost::make_shared<CCore>(std::move(aFactory), std::move(aConfigurationProvider), aObserver))
{
    ChartfixLog::LogInfo("CChartfixModule::CChartfixModule(...)");
}

// Uses the standard engine factory and a new configuration provider; the other constructor lets
// the caller supply both.
CChartfixModule::CChartfixModule(IChartfixObserver& aObserver)
    : CChartfixModule(boost::make_shared<CChartfixEngineFactory>(),
                      boost::make_shared<CChartfixConfigurationProvider>(), aObserver)
{}

// Copies only the pointer to the core: an engine created through one copy shows up in the others.
CChartfixModule::CChartfixModule(const CChartfixModule&) = default;

CChartfixModule& CChartfixModule::operator=(const CChartfixModule&) = default;

// Writes log lines only. With two copies alive, destroying one leaves the engine running; the
// core's destructor does the real work when the last copy goes.
CChartfixModule::~CChartfixModule()
{
    ChartfixLog::LogInfo("CChartfixModule::~CChartfixModule(): Destroying ChartfixModule");
    ChartfixLog::LogInfo("CChartfixModule::DestroyEngine");
}

void CChartfixModule::CreateEngine(const std::string& aMetaDataRoot, const std::string& aDownloadLocationRoot,
                                   const std::string& aDiskLocation, const std::string& aCacheFilePath,
                                   const std::string& aUpdateSourceUri,
                                   const std::string& aCertificatesBundlePath,
                                   const std::string& aLanguageCode, const std::string& aCountryCode,
                                   IChartfixObserver& aObserver, bool aCopyCatalogs)
{
    // The old engine finishes its jobs before the new one touches the stick.
    if (iCore->iEngine)
        iCore->DestroyEngine();
    // The same provider object is filled again for each engine, which is why the old engine has to
    // be gone by now.
    iCore->iConfigurationProvider->Initialise(aMetaDataRoot, aDownloadLocationRoot, aDiskLocation,
                                              aCacheFilePath, aUpdateSourceUri, aCertificatesBundlePath,
                                              aLanguageCode, aCountryCode);
    ChartfixLog::LogInfo(ChartfixLog::CreateLogMsg("CChartfixModule::CreateEngine(%s, %s)",
                                                   aMetaDataRoot.c_str(), aDownloadLocationRoot.c_str()));
    // If Create throws, iEngine stays empty, because the old engine was already released above.
    iCore->iEngine = boost::shared_ptr<CChartfixEngine>(
        iCore->iFactory->Create(*iCore->iConfigurationProvider, *iCore, aObserver, aCopyCatalogs));
}

// Writes a log line and leaves the engine in place; it is released by the next CreateEngine() or
// with the last module copy.
void CChartfixModule::DestroyEngine()
{
    ChartfixLog::LogInfo("CChartfixModule::DestroyEngine");
}

// The caller shares ownership and gets null before CreateEngine(). Let go of the pointer before
// creating a new engine, since the old one is destroyed only when its last pointer is gone.
boost::shared_ptr<IChartfix> CChartfixModule::GetChartfix() const
{
    return iCore->iEngine;
}

boost::shared_ptr<IChartfixRunner> CChartfixModule::GetChartfixRunner() const
{
    return iCore->iEngine;
}

boost::shared_ptr<IChartfixSources> CChartfixModule::GetChartfixSources() const
{
    return iCore->iEngine;
}

boost::shared_ptr<NChartfixScheduler::CChartfixScheduler> CChartfixModule::GetChartfixScheduler() const
{
    return iCore->iScheduler;
}

void CChartfixModule::Run()
{
    // The local copy keeps the engine alive for the whole call, even if a callback replaces
    // iEngine meanwhile. Without an engine the call does nothing.
    if (const auto engine = iCore->iEngine)
        engine->Run();
}

void CChartfixModule::OnWakeUp() {}

} // namespace NChartfix
