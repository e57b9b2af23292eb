#pragma once

#include <Scoutline/DiscoveryNotifier.h>

#include <QObject>

namespace ScoutlineImpl {

// The object behind a discovery handle. Lives on the client's thread; its destruction (through
// the handle) emits QObject::destroyed, which stops its worker.
class PollingEndpoint : public QObject, public Scoutline::DiscoveryNotifier
{
public:
    PollingEndpoint();
    ~PollingEndpoint() override;
};

} // namespace ScoutlineImpl
