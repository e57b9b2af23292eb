#pragma once

#include <Chartfix/IChartfixObserver.h>

#include <boost/optional.hpp>
#include <boost/thread/mutex.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace NChartfix {

// Reads GENERAL.JSON, the head unit's description of itself on the stick, keeps what it found and
// reports every changed value to the engine's observer. One per engine.
//
// Getters run on any thread; iMutex serialises them with ParseJson, which raises the change
// notices while holding it (a notice handler must not call back into the parser). Parse reads the
// file without the lock.
class CGeneralFileParser
{
public:
    // Region sizes by product group, supplier, baseline, product and region id.
    using TSizePerRegion = std::map<int, std::map<int, std::map<int, std::map<int, std::map<int, int64_t>>>>>;

    static constexpr int32_t kDefaultZelkoApiVersion = 20161111;

    CGeneralFileParser(const std::string& aGeneralFilePath, IChartfixObserver& aObserver);
    CGeneralFileParser(const CGeneralFileParser&) = delete;
    CGeneralFileParser& operator=(const CGeneralFileParser&) = delete;
    virtual ~CGeneralFileParser();

    // Reads the file and parses it; false (and log lines) on any problem, never throws.
    virtual bool Parse();
    // Parses a NUL-terminated text and keeps what it finds; true only when every key was valid.
    virtual bool ParseJson(const char* aText);

    virtual std::string GetVersion() const;
    virtual std::string GetUniqueId() const;
    virtual int GetZelkoApiVersion() const;
    // "available_map_space".
    virtual int64_t GetFreeMapSpace() const;
    virtual int64_t GetUsedMapSpace() const;
    virtual int64_t GetTempMapSpace() const;
    virtual TSizePerRegion GetSizesPerRegion() const;
    // The speed under the key; when absent, 0.0 for files older than version 3.3, else none.
    virtual boost::optional<double> GetBytesPerSecond(const std::string& aKey) const;
    virtual boost::optional<double> GetOperationsPerSecond(const std::string& aKey) const;
    // 0 when any of the five levels is missing.
    virtual int64_t GetSizePerRegion(int aProductGroupId, int aSupplierId, int aBaselineId, int aProductId,
                                     int aRegionId) const;

private:
    class CReaders;

    // Called with iMutex held.
    bool IsVersionLowerThan(int aMajor, int aMinor) const;
    boost::optional<double> SpeedOrDefault(const std::map<std::string, double>& aSpeeds,
                                           const std::string& aKey) const;

    std::string iVersion;
    std::string iUniqueId;
    int32_t iZelkoApiVersion;
    int64_t iAvailableMapSpace;
    int64_t iUsedMapSpace;
    int64_t iTempMapSpace;
    TSizePerRegion iSizePerRegion;
    std::map<std::string, double> iBytesPerSecond;
    std::map<std::string, double> iOperationsPerSecond;
    const std::string iGeneralFilePath;
    IChartfixObserver& iObserver;
    mutable boost::mutex iMutex;
};

} // namespace NChartfix
