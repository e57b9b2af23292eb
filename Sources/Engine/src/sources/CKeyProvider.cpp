/*
 * Answers the updater's questions about keys. The public key comes from a process-wide override if
 * one is set, and otherwise from the deployment setting with its built-in value. The override and
 * its mutex are function statics, so every provider object sees the same key. The password and key
 * store getters return fixed empty or zero values.
 */
#include <Chartfix/CKeyProvider.h>
#include <Chartfix/ChartfixLog.h>

#include <Platform/DeploymentSetting.h>

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

namespace {

constexpr Platform::DeploymentSetting kPublicKey("CHARTFIX_PUBLIC_KEY", BUILT_CHARTFIX_PUBLIC_KEY);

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

// An empty string removes the override, since getPublicKey takes an empty one as not set and goes
// back to the deployment setting.
void CKeyProvider::SetPublicKey(const std::string& aPublicKeyBase64)
{
    boost::lock_guard<boost::mutex> lock(KeyMutex());
    OverriddenKey() = aPublicKeyBase64;
}

std::string CKeyProvider::getPublicKey() const
{
    {
        boost::lock_guard<boost::mutex> lock(KeyMutex());
        // The returned copy is made before the lock is released, so a concurrent SetPublicKey
        // cannot change the string halfway through.
        if (!OverriddenKey().empty())
            return OverriddenKey();
    }
    std::string key = kPublicKey.Value();
    if (key.empty())
        ChartfixLog::LogError(
            "CKeyProvider::getPublicKey: no public key is configured; signatures cannot be checked");
    return key;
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
