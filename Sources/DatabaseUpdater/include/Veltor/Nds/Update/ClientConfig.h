#pragma once

#include <Veltor/Nds/Update/Export.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Veltor::Nds::Update {

class IUpdateSource;
class IKeyProvider;
class IFetchObserver;
class IUpdateObserver;
class IValidationObserver;

namespace detail {
struct ClientConfigAccess;
}

// Everything a Client needs: folders, language, the caller's interfaces and four tuning values.
// Copies are deep; the configuration never owns the interfaces it refers to. Filled on one thread,
// then read by the Client on the thread that calls it.
class ZELKO_API ClientConfig
{
public:
    ClientConfig(const std::string& fetchDir, const std::string& rootDir, const std::string& isoLanguageCode,
                 const std::string& isoCountryCode);
    ClientConfig(const ClientConfig& other);
    ClientConfig& operator=(const ClientConfig& other);
    ~ClientConfig();

    static const std::string& getDefaultCountry();
    static const std::string& getDefaultLanguage();

    int getApiVersion() const;
    const std::string& getFetchDir() const;
    const std::string& getRootDir() const;

    // Throws Exception::ConfigError when unset.
    const IUpdateSource& getUpdateSource() const;
    void setUpdateSource(const IUpdateSource& source);
    const IKeyProvider& getKeyProvider() const;
    void setKeyProvider(const IKeyProvider& provider);

    // Unset observers answer a shared object that does nothing.
    IFetchObserver& getFetchObserver() const;
    void setFetchObserver(IFetchObserver& observer);
    IUpdateObserver& getUpdateObserver() const;
    void setUpdateObserver(IUpdateObserver& observer);
    IValidationObserver& getValidationObserver() const;
    void setValidationObserver(IValidationObserver& observer);

    const std::string& getIsoLanguageCode() const;
    void setIsoLanguageCode(const std::string& code);
    const std::string& getIsoCountryCode() const;
    void setIsoCountryCode(const std::string& code);

    bool isDeleteAfterInstall() const;
    bool getDeleteAfterInstall() const { return isDeleteAfterInstall(); }
    void setDeleteAfterInstall(bool value);
    bool isMovePartialUpdates() const;
    void setMovePartialUpdates(bool value);
    bool isForcePartialUpdates() const;
    void setForcePartialUpdates(bool value);
    uint32_t getWriteBufferSize() const;
    void setWriteBufferSize(uint32_t size);

private:
    friend struct detail::ClientConfigAccess;
    struct Body;
    std::unique_ptr<Body> mBody;
};

} // namespace Veltor::Nds::Update
