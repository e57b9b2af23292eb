#pragma once

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/IFetchObserver.h>

#include <vector>

namespace ChartfixTest {

// Keeps every progress value; throws UpdateCancel from the call number given (1-based), as a
// cancelled job does.
class RecordingFetchObserver : public Veltor::Nds::Update::IFetchObserver
{
public:
    explicit RecordingFetchObserver(int aThrowAtCall = 0) : iThrowAtCall(aThrowAtCall) {}

    void onFetchProgress(int aPercent) override
    {
        iProgress.push_back(aPercent);
        if (iThrowAtCall > 0 && static_cast<int>(iProgress.size()) >= iThrowAtCall)
            throw Veltor::Nds::Update::Exception::UpdateCancel("Fetch job 1 cancelled");
    }

    const std::vector<int>& Progress() const { return iProgress; }

private:
    int iThrowAtCall;
    std::vector<int> iProgress;
};

} // namespace ChartfixTest
