#pragma once

#include <Chartfix/Export.h>

#include <Veltor/Nds/Update/IKeyProvider.h>

#include <string>

// The engine's key provider: the public key against which the database updater checks every
// signature, no database passwords, key store 0.
//
// The public key is a deployment setting, never built into the sources: the value given to the
// build (the CMake cache entry CHARTFIX_PUBLIC_KEY, empty by default), overridden at run time by
// the environment variable CHARTFIX_PUBLIC_KEY and, above both, by SetPublicKey. Any thread.
class CHARTFIX_API CKeyProvider : public Veltor::Nds::Update::IKeyProvider
{
public:
    CKeyProvider();
    ~CKeyProvider() override;

    // Base64 of the DER X.509 SubjectPublicKeyInfo; an empty text returns to the build's and the
    // environment's value.
    static void SetPublicKey(const std::string& aPublicKeyBase64);

    std::string getPublicKey() const override;
    std::string getDatabasePassword(int aKeyId) const override;
    std::string getDatabasePassword(const Veltor::Nds::Update::UpdateRegion& aRegion) const override;
    int getKeyStoreId() const override;
    std::string getKeyStorePath() const override;
    std::string getKeyStorePassword() const override;
};
