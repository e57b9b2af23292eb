#pragma once

#include <Veltor/Nds/Update/ClientConfig.h>

#include <cstdint>

namespace Veltor::Nds::Update::detail {

// The library's own access to a configuration's body.
struct ClientConfigAccess
{
    static void setApiVersion(ClientConfig& config, int32_t apiVersion);
};

// Test seam: a configuration of another client API version, as an older or newer caller builds it.
inline void overrideApiVersion(ClientConfig& config, int32_t apiVersion)
{
    ClientConfigAccess::setApiVersion(config, apiVersion);
}

} // namespace Veltor::Nds::Update::detail
