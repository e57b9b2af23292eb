/*
 * Supplies the public key from the first of three places that has one: the key set at run time,
 * the environment variable, then the key built into the binary. The run-time key is shared by
 * every instance in the process and guarded by one mutex. Each call looks again, so a later
 * SetPublicKey takes effect on the next getPublicKey.
 */
#include <Chartfix/CKeyProvider.h>
#include <Chartfix/ChartfixLog.h>

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include <cstdlib>

#ifndef CHARTFIX_BUILD_PUBLIC_KEY
#define CHARTFIX_BUILD_PUBLIC_KEY ""
#endif

namespace {

constexpr const char kEnvironmentVariable[] = "CHARTFIX_PUBLIC_KEY";

boost::mutex& KeyMutex()
{
    static boost::mutex iMutex;
    return iMutex;
}

// Set by SetPublicKey; guarded by KeyMutex().
std::string& OverriddenKey()
{
    static std::string iKey;
    return iKey;
}

} // namespace

CKeyProvider::CKeyProvider() = default;

CKeyProvider::~CKeyProvider() = default;

void CKeyProvider::SetPublicKey(const std::string& aPublicKeyBase64)
{
    boost::lock_guard<boost::mutex> lock(KeyMutex());
    OverriddenKey() = aPublicKeyBase64;
}

std::string CKeyProvider::getPublicKey() const
{
    {
        boost::lock_guard<boost::mutex> lock(KeyMutex());
        // An empty override counts as not set, so setting an empty key brings the environment and
        // build key back into use.
        if (!OverriddenKey().empty())
            return OverriddenKey();
    }
    const char* fromEnvironment = std::getenv(kEnvironmentVariable);
    if (fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    const std::string fromBuild = CHARTFIX_BUILD_PUBLIC_KEY;
    // This is logged but not thrown; the caller still receives the empty text.
    if (fromBuild.empty())
        ChartfixLog::LogError(
            "CKeyProvider::getPublicKey: no public key is configured; signatures cannot be checked");
    return fromBuild;
}

std::string CKeyProvider::getDatabasePassword(int) const
{
    return std::string();
}

std::string CKeyProvider::getDatabasePassword(const Veltor::Nds::Update::UpdateRegion&) const
{
    return std::string();
}

int CKeyProvider::getKeyStoreId() const
{
    return 0;
}

std::string CKeyProvider::getKeyStorePath() const
{
    return std::string();
}

std::string CKeyProvider::getKeyStorePassword() const
{
    return std::string();
}
