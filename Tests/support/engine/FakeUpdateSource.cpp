/*
 * Plays the update server from a local folder, with optional lazy set-up and a simulated broken
 * connection.
 */
#include "FakeUpdateSource.h"

#include "Files.h"

#include <Veltor/Nds/Update/Exception.h>
#include <Veltor/Nds/Update/IFetchObserver.h>

namespace TestSupport {

using namespace Veltor::Nds::Update;

void FakeUpdateSource::fetch(const std::string& relativePath, std::ostream& out,
                             IFetchObserver& observer) const
{
    if (mPrepare) {
        // Cleared before the call, so it runs once even if it throws or fetches itself.
        const std::function<void()> prepare = std::move(mPrepare);
        mPrepare = nullptr;
        prepare();
    }
    // Recorded before the lookup, so missing files show up too.
    mRequests.push_back(relativePath);
    const std::string path = mMirrorDir + "/" + relativePath;
    if (!exists(path))
        throw Exception::UpdateSourceError("not found: " + relativePath);
    const std::string content = readFile(path);
    // With a limit of 10, a 25-byte file breaks off after 10 bytes, while one of 10 bytes or fewer
    // is served whole.
    if (mFailAfter < content.size()) {
        out.write(content.data(), static_cast<std::streamsize>(mFailAfter));
        observer.onFetchProgress(50);
        throw Exception::UpdateSourceError("connection lost: " + relativePath);
    }
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    observer.onFetchProgress(100);
}

} // namespace TestSupport
