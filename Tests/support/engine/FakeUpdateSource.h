#pragma once

#include <Veltor/Nds/Update/UpdateSourceBase.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace TestSupport {

// Serves the files of a mirror folder by relative path. Can be told to fail after a number of
// bytes of one file, and records every relative path it was asked for.
class FakeUpdateSource : public Veltor::Nds::Update::UpdateSourceBase
{
public:
    explicit FakeUpdateSource(std::string mirrorDir) : mMirrorDir(std::move(mirrorDir)) {}

    using UpdateSourceBase::fetch;
    void fetch(const std::string& relativePath, std::ostream& out,
               Veltor::Nds::Update::IFetchObserver& observer) const override;

    // The next fetches throw Exception::UpdateSourceError after writing this many bytes.
    void failAfter(uint64_t bytes) { mFailAfter = bytes; }
    void failNever() { mFailAfter = std::numeric_limits<uint64_t>::max(); }

    const std::vector<std::string>& requests() const { return mRequests; }
    void clearRequests() { mRequests.clear(); }

    // Runs once, before the first file is served: lets the owner build the mirror lazily.
    void prepareBeforeFirstFetch(std::function<void()> prepare) { mPrepare = std::move(prepare); }

private:
    std::string mMirrorDir;
    uint64_t mFailAfter = std::numeric_limits<uint64_t>::max();
    mutable std::vector<std::string> mRequests;
    mutable std::function<void()> mPrepare;
};

} // namespace TestSupport
