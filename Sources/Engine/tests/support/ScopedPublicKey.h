#pragma once

#include <Chartfix/CKeyProvider.h>

#include <string>

namespace ChartfixTest {

// Gives the engine's key provider a test key for its lifetime.
class ScopedPublicKey
{
public:
    explicit ScopedPublicKey(const std::string& aPublicKeyBase64)
    {
        CKeyProvider::SetPublicKey(aPublicKeyBase64);
    }
    ScopedPublicKey(const ScopedPublicKey&) = delete;
    ScopedPublicKey& operator=(const ScopedPublicKey&) = delete;
    ~ScopedPublicKey() { CKeyProvider::SetPublicKey(std::string()); }
};

} // namespace ChartfixTest
