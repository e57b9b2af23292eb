#pragma once

#include "devices/IUsbManager.h"

#include <set>

// The USB stick manager behind the supervisor's IUsbManager seam: the test emits its signals and
// says which sticks are present; stops, discovery starts and resumed checks are counted. GUI thread only.
class FakeUsbManager : public IUsbManager
{
    Q_OBJECT

public:
    bool Stop() override
    {
        ++stops;
        return true;
    }
    bool IsDeviceConnected(uint64_t deviceId) const override { return connected.count(deviceId) != 0; }

    std::set<uint64_t> connected;
    int stops = 0;
    int discoveryStarts = 0;
    int resumes = 0;

public slots:
    void OnStartUsbDiscovery() override { ++discoveryStarts; }
    void OnResumeUsbCheck() override { ++resumes; }
};
