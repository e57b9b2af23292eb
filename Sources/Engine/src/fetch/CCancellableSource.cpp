/*
 * Wraps an update source so that a running fetch can be abandoned. The three fetch overloads share
 * Forward, which runs the cancel check once before the fetch and again on each progress report,
 * through an observer placed between the source and the caller's observer.
 */
#include "CCancellableSource.h"

#include <Veltor/Nds/Update/IFetchObserver.h>

namespace NChartfix {

namespace {

// Passes the source's progress on after the cancel check.
class CCheckingObserver : public Veltor::Nds::Update::IFetchObserver
{
public:
    CCheckingObserver(Veltor::Nds::Update::IFetchObserver& aObserver,
                      const CCancellableSource::TCheck& aCheck)
        : iObserver(aObserver), iCheck(aCheck)
    {}

    void onFetchProgress(int aPercent) override
    {
        // The check's result is not used, so it can stop the fetch only by throwing; the caller's
        // observer then does not get this percentage.
        iCheck();
        iObserver.onFetchProgress(aPercent);
    }

private:
    Veltor::Nds::Update::IFetchObserver& iObserver;
    // Refers to the check without copying it, which suffices because the observer is a local of
    // Forward and the check belongs to the source object.
    const CCancellableSource::TCheck& iCheck;
};

} // namespace

CCancellableSource::CCancellableSource(const Veltor::Nds::Update::IUpdateSource& aSource,
                                       TCheck aThrowIfCancelled)
    : iSource(aSource), iThrowIfCancelled(std::move(aThrowIfCancelled))
{}

CCancellableSource::~CCancellableSource() = default;

template <typename Request>
void CCancellableSource::Forward(const Request& aRequest, std::ostream& aOut,
                                 Veltor::Nds::Update::IFetchObserver& aObserver) const
{
    // Checked up front, so a job cancelled earlier does not start a request at all.
    iThrowIfCancelled();
    CCheckingObserver checking(aObserver, iThrowIfCancelled);
    iSource.fetch(aRequest, aOut, checking);
}

void CCancellableSource::fetch(const Veltor::Nds::Update::ResourceRequest& aRequest, std::ostream& aOut,
                               Veltor::Nds::Update::IFetchObserver& aObserver) const
{
    Forward(aRequest, aOut, aObserver);
}

void CCancellableSource::fetch(const Veltor::Nds::Update::SummaryRequest& aRequest, std::ostream& aOut,
                               Veltor::Nds::Update::IFetchObserver& aObserver) const
{
    Forward(aRequest, aOut, aObserver);
}

void CCancellableSource::fetch(const Veltor::Nds::Update::CatalogRequest& aRequest, std::ostream& aOut,
                               Veltor::Nds::Update::IFetchObserver& aObserver) const
{
    Forward(aRequest, aOut, aObserver);
}

} // namespace NChartfix
