#pragma once

#include "progress/ProgressObserver.h"

#include <Veltor/Nds/Update/IFetchObserver.h>
#include <Veltor/Nds/Update/IValidationObserver.h>

#include <algorithm>
#include <vector>

namespace TestSupport {

// Keeps every percentage reported to it, as a library-internal observer or as a caller's fetch or
// validation observer.
class RecordingProgress : public Veltor::Nds::Update::ProgressObserver,
                          public Veltor::Nds::Update::IFetchObserver,
                          public Veltor::Nds::Update::IValidationObserver
{
public:
    void onProgress(uint64_t percent) override { mReports.push_back(static_cast<int>(percent)); }
    void onFetchProgress(int percent) override { mReports.push_back(percent); }
    void onValidationProgress(int percent) override { mReports.push_back(percent); }

    const std::vector<int>& reports() const { return mReports; }
    bool isMonotonic() const { return std::is_sorted(mReports.begin(), mReports.end()); }
    int last() const { return mReports.empty() ? -1 : mReports.back(); }

private:
    std::vector<int> mReports;
};

} // namespace TestSupport
