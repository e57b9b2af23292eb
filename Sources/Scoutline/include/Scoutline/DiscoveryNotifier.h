#pragma once

#include <Scoutline/ScoutlineExport.h>

namespace Scoutline {

// The handle of a running discovery (startDiscovery); destroying it stops that discovery.
class SCOUTLINE_API DiscoveryNotifier
{
public:
    DiscoveryNotifier();
    virtual ~DiscoveryNotifier();

protected:
    DiscoveryNotifier(const DiscoveryNotifier& other);
    DiscoveryNotifier& operator=(const DiscoveryNotifier& other);
};

} // namespace Scoutline
