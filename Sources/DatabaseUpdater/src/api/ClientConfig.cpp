/*
 * Holds the caller's settings in a Body that only this source file defines, and gives the library
 * access to them. Folders, codes and flags are stored by value, while the update source, key
 * provider and observers are stored as plain pointers to objects the caller owns. Asking for an
 * update source or key provider that was not set throws ConfigError, whereas an observer that was
 * not set is replaced by a shared one that does nothing.
 */
#include <Veltor/Nds/Update/ClientConfig.h>

#include "api/ClientConfigAccess.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/IFetchObserver.h>
#include <Veltor/Nds/Update/IUpdateObserver.h>
#include <Veltor/Nds/Update/IValidationObserver.h>
#include <Veltor/Nds/Update/Version.h>

namespace Veltor::Nds::Update {

namespace {

// Stands in for every observer the caller did not set.
class DummyObserver : public IFetchObserver, public IUpdateObserver, public IValidationObserver
{
public:
    void onFetchProgress(int) override {}
    void onValidationProgress(int) override {}
    void onUpdateProgress(int) override {}
    void onUpdateRegionFinished(const UpdateRegion&, int, int) override {}
    void onUpdateRegionFinished(const UpdateRegion&) override {}
    void onUpdateRegionStarted(const UpdateRegion&, int, int) override {}
    void onBuildingBlockStarted(const BuildingBlock&, int, int) override {}
    void onBuildingBlockFinished(const BuildingBlock&, int, int) override {}
};

// One instance serves every configuration, which works because it has no state. It is created on
// first use.
DummyObserver& dummyObserver()
{
    static DummyObserver observer;
    return observer;
}

} // namespace

struct ClientConfig::Body
{
    // Starts at the API version this source was compiled with; ClientConfigAccess can replace it.
    // APIAdapter compares it with the version each newer operation needs.
    int32_t apiVersion = ApiVersion;
    std::string fetchDir;
    std::string rootDir;
    // Not owned. Null means not set, and the getters turn that into an exception or the do-nothing
    // observer.
    const IUpdateSource* updateSource = nullptr;
    const IKeyProvider* keyProvider = nullptr;
    IFetchObserver* fetchObserver = nullptr;
    IUpdateObserver* updateObserver = nullptr;
    std::string isoLanguageCode;
    std::string isoCountryCode;
    IValidationObserver* validationObserver = nullptr;
    bool deleteAfterInstall = false;
    bool movePartialUpdates = false;
    bool forcePartialUpdates = false;
    // With 0, FetchFileWriter keeps the stream's own buffering.
    uint32_t writeBufferSize = 0;
};

void detail::ClientConfigAccess::setApiVersion(ClientConfig& config, int32_t apiVersion)
{
    config.mBody->apiVersion = apiVersion;
}

ClientConfig::ClientConfig(const std::string& fetchDir, const std::string& rootDir,
                           const std::string& isoLanguageCode, const std::string& isoCountryCode)
    : mBody(std::make_unique<Body>())
{
    mBody->fetchDir = fetchDir;
    mBody->rootDir = rootDir;
    mBody->isoLanguageCode = isoLanguageCode;
    mBody->isoCountryCode = isoCountryCode;
}

// The copy gets its own Body, so later setter calls on one do not show in the other. The pointers
// are copied as they are, so both use the same source, provider and observers.
ClientConfig::ClientConfig(const ClientConfig& other) : mBody(std::make_unique<Body>(*other.mBody)) {}

// Overwrites the existing Body in place, so references returned earlier by the string getters stay
// valid but show the new values.
ClientConfig& ClientConfig::operator=(const ClientConfig& other)
{
    if (this != &other)
        *mBody = *other.mBody;
    return *this;
}

// Defined here because unique_ptr needs the complete Body type to delete it.
ClientConfig::~ClientConfig() = default;

// A function-local static, so the returned reference does not depend on any configuration object.
// The constructor does not fall back on this value; a caller has to pass it.
const std::string& ClientConfig::getDefaultCountry()
{
    static const std::string country = "GBR";
    return country;
}

const std::string& ClientConfig::getDefaultLanguage()
{
    static const std::string language = "eng";
    return language;
}

int ClientConfig::getApiVersion() const
{
    return mBody->apiVersion;
}
const std::string& ClientConfig::getFetchDir() const
{
    return mBody->fetchDir;
}
const std::string& ClientConfig::getRootDir() const
{
    return mBody->rootDir;
}

// The check happens on use rather than in the constructor, because the source is set separately
// after construction.
const IUpdateSource& ClientConfig::getUpdateSource() const
{
    if (!mBody->updateSource)
        throw Exception::ConfigError("Update Source not defined");
    return *mBody->updateSource;
}

// Only the address is kept, so the source must outlive this configuration and each copy that still
// uses it. The same holds for the key provider and the observers.
void ClientConfig::setUpdateSource(const IUpdateSource& source)
{
    mBody->updateSource = &source;
}

const IKeyProvider& ClientConfig::getKeyProvider() const
{
    if (!mBody->keyProvider)
        throw Exception::ConfigError("Key provider not defined");
    return *mBody->keyProvider;
}

void ClientConfig::setKeyProvider(const IKeyProvider& provider)
{
    mBody->keyProvider = &provider;
}

// Callers can report without testing for null. Once set, an observer can be replaced but not
// removed, as the setter takes a reference.
IFetchObserver& ClientConfig::getFetchObserver() const
{
    return mBody->fetchObserver ? *mBody->fetchObserver : dummyObserver();
}

void ClientConfig::setFetchObserver(IFetchObserver& observer)
{
    mBody->fetchObserver = &observer;
}

IUpdateObserver& ClientConfig::getUpdateObserver() const
{
    return mBody->updateObserver ? *mBody->updateObserver : dummyObserver();
}

void ClientConfig::setUpdateObserver(IUpdateObserver& observer)
{
    mBody->updateObserver = &observer;
}

IValidationObserver& ClientConfig::getValidationObserver() const
{
    return mBody->validationObserver ? *mBody->validationObserver : dummyObserver();
}

void ClientConfig::setValidationObserver(IValidationObserver& observer)
{
    mBody->validationObserver = &observer;
}

const std::string& ClientConfig::getIsoLanguageCode() const
{
    return mBody->isoLanguageCode;
}

// Passing the result of getIsoLanguageCode of the same configuration hands in the stored string
// itself; the address test turns that into a no-op.
void ClientConfig::setIsoLanguageCode(const std::string& code)
{
    if (&code != &mBody->isoLanguageCode)
        mBody->isoLanguageCode = code;
}

const std::string& ClientConfig::getIsoCountryCode() const
{
    return mBody->isoCountryCode;
}

void ClientConfig::setIsoCountryCode(const std::string& code)
{
    if (&code != &mBody->isoCountryCode)
        mBody->isoCountryCode = code;
}

bool ClientConfig::isDeleteAfterInstall() const
{
    return mBody->deleteAfterInstall;
}
void ClientConfig::setDeleteAfterInstall(bool value)
{
    mBody->deleteAfterInstall = value;
}
bool ClientConfig::isMovePartialUpdates() const
{
    return mBody->movePartialUpdates;
}
void ClientConfig::setMovePartialUpdates(bool value)
{
    mBody->movePartialUpdates = value;
}
bool ClientConfig::isForcePartialUpdates() const
{
    return mBody->forcePartialUpdates;
}
void ClientConfig::setForcePartialUpdates(bool value)
{
    mBody->forcePartialUpdates = value;
}
uint32_t ClientConfig::getWriteBufferSize() const
{
    return mBody->writeBufferSize;
}
void ClientConfig::setWriteBufferSize(uint32_t size)
{
    mBody->writeBufferSize = size;
}

} // namespace Veltor::Nds::Update
