/*
 * Carries progress from raw counts to the caller. A tracker turns a count into a percentage for
 * its observer, which may be a child share that updates a parent tracker in turn, or an adapter
 * that calls the caller's observer.
 */
#include "progress/ProgressObserver.h"
#include "progress/ProgressObserverAdapter.h"
#include "progress/ProgressTracker.h"

#include <Veltor/Nds/Update/IFetchObserver.h>
#include <Veltor/Nds/Update/IUpdateObserver.h>
#include <Veltor/Nds/Update/IValidationObserver.h>

#include <algorithm>

namespace Veltor::Nds::Update {

NullProgressObserver& NullProgressObserver::instance()
{
    static NullProgressObserver observer;
    return observer;
}

void ProgressTracker::update(uint64_t value)
{
    // The cap keeps reports within 100: with a total of 200, a value of 50 reports 25 and 250
    // reports 100.
    mDone = std::min(value, mTotal);
    mObserver.onProgress(mTotal == 0 ? 0 : mDone * 100 / mTotal);
}

ProgressObserverAdapter ProgressObserverAdapter::toFetchObserver(const ClientConfig& config)
{
    // The lambda captures nothing, so it converts to the plain function pointer the adapter
    // stores.
    return ProgressObserverAdapter(
        config, [](const ClientConfig& c, int percent) { c.getFetchObserver().onFetchProgress(percent); });
}

ProgressObserverAdapter ProgressObserverAdapter::toValidationObserver(const ClientConfig& config)
{
    return ProgressObserverAdapter(config, [](const ClientConfig& c, int percent) {
        c.getValidationObserver().onValidationProgress(percent);
    });
}

ProgressObserverAdapter ProgressObserverAdapter::toUpdateObserver(const ClientConfig& config)
{
    return ProgressObserverAdapter(
        config, [](const ClientConfig& c, int percent) { c.getUpdateObserver().onUpdateProgress(percent); });
}

} // namespace Veltor::Nds::Update
