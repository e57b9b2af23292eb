#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace Platform {

// A deployment setting (an access key, a signing key): the value the library was built with, given
// to CMake and never committed, overridden at run time by an environment variable of the setting's
// name when that is set and not empty. The built value is kept masked in the binary, every setting
// the same way (MaskByte), so that no key can be read from it with `strings`, and it is unmasked
// anew at every read. The value is a secret: never log or show it. Any thread.
//
//     constexpr Platform::DeploymentSetting kKey("LODESTAR_UPDATE_SERVICE_KEY",
//     BUILT_LODESTAR_UPDATE_SERVICE_KEY); std::string key = kKey.Value();
//
// The object must be a constexpr variable, so that only the masked bytes reach the binary.
template <std::size_t N> class DeploymentSetting;

// Byte i of a built value is stored XOR MaskByte(i). The high bit is always set, so no printable
// character survives masking.
constexpr unsigned char MaskByte(std::size_t index)
{
    return static_cast<unsigned char>(0x80 | ((index * 0x9D + 0x5B) & 0x7F));
}

// The environment variable's value when set and not empty, else the built value unmasked.
std::string ReadDeploymentSetting(const char* name, const unsigned char* masked, std::size_t size);

template <std::size_t N> class DeploymentSetting
{
public:
    // name: the setting, which is also the environment variable; built: the build's value ("" when
    // the build has none).
    constexpr DeploymentSetting(const char* name, const char (&built)[N + 1]) : iName(name), iMasked{}
    {
        for (std::size_t i = 0; i < N; ++i)
            iMasked[i] = static_cast<unsigned char>(static_cast<unsigned char>(built[i]) ^ MaskByte(i));
    }

    const char* Name() const { return iName; }
    std::string Value() const { return ReadDeploymentSetting(iName, iMasked.data(), N); }
    // The stored form, for tests of the masking.
    const std::array<unsigned char, N>& Masked() const { return iMasked; }

private:
    const char* iName;
    std::array<unsigned char, N> iMasked;
};

template <std::size_t M> DeploymentSetting(const char*, const char (&)[M]) -> DeploymentSetting<M - 1>;

} // namespace Platform
