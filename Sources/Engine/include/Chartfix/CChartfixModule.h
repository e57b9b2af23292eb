#pragma once

#include <Chartfix/CChartfixScheduler.h>
#include <Chartfix/Export.h>
#include <Chartfix/IChartfix.h>
#include <Chartfix/IChartfixRunner.h>
#include <Chartfix/IChartfixSources.h>
#include <Chartfix/IEngineActivityObserver.h>

#include <boost/shared_ptr.hpp>

#include <string>

namespace NChartfix {

class CChartfixConfigurationProvider;
class IChartfixEngineFactory;
class IChartfixObserver;

// How a client owns the engine of one stick: CreateEngine builds it for the stick's folders, Run
// pumps it (every 300 ms on the library thread), the getters hand out its interfaces and the
// scheduler of user requests.
//
//     NChartfix::CChartfixModule module(observer);
//     module.CreateEngine(metaDataRoot, packagesRoot, stick, cacheFolder, sourceUri, caBundle, "eng", "USA",
//                         observer, false);
//     module.GetChartfixScheduler()->SetChartfixEngine(module.GetChartfix());
//     module.Run();   // from a timer
//
// Copies share one engine, scheduler, configuration provider and factory; when the last copy goes,
// the scheduler is shut down first (its queued and stashed requests dropped, later job
// completions ignored), so nothing it holds keeps the engine alive, and then the engine is
// destroyed: its pending jobs are cancelled and completed, and a running download stops.
//
// Threads: Run on the library thread; CreateEngine and destruction on the thread that owns the
// module, after the client stopped calling Run. The observer must outlive the module, and a client
// that keeps the engine (GetChartfix) beyond the module adds no jobs to it once the module is gone.
class CHARTFIX_API CChartfixModule : public IEngineActivityObserver
{
public:
    CChartfixModule(boost::shared_ptr<IChartfixEngineFactory> aFactory,
                    boost::shared_ptr<CChartfixConfigurationProvider> aConfigurationProvider,
                    IChartfixObserver& aObserver);
    // With an engine factory and a configuration provider of its own.
    explicit CChartfixModule(IChartfixObserver& aObserver);
    CChartfixModule(const CChartfixModule&);
    CChartfixModule& operator=(const CChartfixModule&);
    ~CChartfixModule() override;

    // Initialises the configuration provider with the eight values and builds the engine; an
    // engine built before is destroyed first (the scheduler drops its requests then too).
    void CreateEngine(const std::string& aMetaDataRoot, const std::string& aDownloadLocationRoot,
                      const std::string& aDiskLocation, const std::string& aCacheFilePath,
                      const std::string& aUpdateSourceUri, const std::string& aCertificatesBundlePath,
                      const std::string& aLanguageCode, const std::string& aCountryCode,
                      IChartfixObserver& aObserver, bool aCopyCatalogs);
    // Only logs; the engine goes with the module.
    void DestroyEngine();

    // Empty before CreateEngine.
    boost::shared_ptr<IChartfix> GetChartfix() const;
    boost::shared_ptr<IChartfixRunner> GetChartfixRunner() const;
    boost::shared_ptr<IChartfixSources> GetChartfixSources() const;
    // The same scheduler from construction on.
    boost::shared_ptr<NChartfixScheduler::CChartfixScheduler> GetChartfixScheduler() const;

    // One pass of the engine; nothing before CreateEngine.
    void Run();

    void OnWakeUp() override;

private:
    class CCore;

    boost::shared_ptr<CCore> iCore;
};

} // namespace NChartfix
