#include <Platform/DeploymentSetting.h>

#include <cstdlib>

namespace Platform {

// Out of line, so that the compiler never sees the masked bytes and their unmasking together and
// cannot fold the plain value into the binary.
std::string ReadDeploymentSetting(const char* name, const unsigned char* masked, std::size_t size)
{
    const char* deployed = std::getenv(name);
    if (deployed && *deployed)
        return deployed;
    std::string value(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        value[i] = static_cast<char>(masked[i] ^ MaskByte(i));
    return value;
}

} // namespace Platform
