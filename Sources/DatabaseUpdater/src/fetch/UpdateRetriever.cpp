/*
 * Each call builds its own retriever and progress adapter from the configuration and drops both on
 * return. The catalog is fetched directly, without a plan; summaries and update files are reached
 * by walking the plan.
 */
#include "fetch/UpdateRetriever.h"

#include "fetch/UpdateRetrieverImpl.h"
#include "progress/ProgressObserverAdapter.h"

namespace Veltor::Nds::Update {

void UpdateRetriever::fetchCatalog(const Product& product) const
{
    const UpdateRetrieverImpl retriever(mConfig);
    ProgressObserverAdapter progress = ProgressObserverAdapter::toFetchObserver(mConfig);
    retriever.fetchCatalog(product, progress);
}

void UpdateRetriever::fetchUpdate(const Product& product, const UpdatePlan& plan) const
{
    const UpdateRetrieverImpl retriever(mConfig);
    ProgressObserverAdapter progress = ProgressObserverAdapter::toFetchObserver(mConfig);
    retriever.walk(product, plan, progress, false);
}

} // namespace Veltor::Nds::Update
